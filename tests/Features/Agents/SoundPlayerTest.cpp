/*
 * Checks that both alert sounds are bundled as Qt resources with a WAV header, and that playing an
 * unknown name comes back.
 */
#include "Platform/SoundPlayer.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(SoundPlayer, AlertSoundsAreBundledWaves)
{
    for (const char* name : {"Tink", "Pop"}) {
        QFile file(QStringLiteral(":/qt/qml/Quillmere/Platform/sounds/%1.wav").arg(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray head = file.read(16);
        // Bytes 4 to 7 hold the chunk size, which depends on the sound, so they are not compared.
        EXPECT_TRUE(head.startsWith("RIFF") && head.mid(8, 8) == "WAVEfmt ") << name;
        EXPECT_GT(file.size(), 1000) << name;
    }
    // An unknown sound is skipped without a fuss.
    Platform::SystemSoundPlayer player;
    player.play(QStringLiteral("Nope"));
}

} // namespace
