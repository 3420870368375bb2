#include "Platform/SoundPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString pactl(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), args);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(GlassSound, ABundledChimeOfAboutASecond)
{
    QFile file(QStringLiteral(":/qt/qml/Quillmere/Platform/sounds/Glass.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wave = file.readAll();
    ASSERT_TRUE(wave.startsWith("RIFF") && wave.mid(8, 8) == "WAVEfmt ");
    // 16-bit mono at 44.1 kHz: shorter than the 2 s between two rings of a timer.
    const double seconds = double(wave.size() - 44) / (44100 * 2);
    EXPECT_GT(seconds, 0.5);
    EXPECT_LT(seconds, 2.0);
}

TEST(GlassSound, PlaysOnTheSoundServer)
{
    if (pactl({QStringLiteral("info")}).isEmpty())
        GTEST_SKIP() << "no PulseAudio server";
    Platform::SystemSoundPlayer player;
    player.play(QStringLiteral("Glass"));
    // Our process shows up as a stream on the server while the chime plays.
    const QString pid = QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(QTest::qWaitFor([&] { return pactl({"list", "sink-inputs"}).contains(pid); }, 5000));
}

} // namespace
