// audio_levels_cpu: what following the player's sound costs. A player (paplay) plays a
// generated piece of music (chords that change every half second) on the default output;
// the program taps the player's playback stream with the tap the application uses and runs
// the band analysis on it, exactly as the bars are fed, for a number of seconds.
//
//   audio_levels_cpu [--seconds N]
//
// Prints the CPU time of the tap's thread ("quillmere.audiolevels": the sound server's
// client, the mono fold and the analysis) and of the whole process (with the GUI thread
// that smooths the levels), each as a percentage of one core over the wall time, and the
// analysis alone: the time to analyse one second of 48 kHz stereo offline. Needs a
// PulseAudio (or PipeWire-Pulse) server and paplay.

#include "NotchCore/AudioBands.h"
#include "Platform/AudioTap.h"
#include "Platform/PulseAudioTaps.h"
#include "SoundFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// User and system CPU seconds of one thread of this process, from /proc.
double threadSeconds(const QString& tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Fields after the command name (which may hold spaces) start after the last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// The tap threads' CPU seconds, by their name.
double tapThreadSeconds()
{
    double total = 0;
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("quillmere.audio"))
            total += threadSeconds(tid);
    }
    return total;
}

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Chords of three tones that change every half second, at 48 kHz.
TestSupport::Sound music(double seconds)
{
    TestSupport::Sound sound;
    sound.sampleRate = 48000;
    sound.samples.resize(static_cast<std::size_t>(seconds * sound.sampleRate));
    const double roots[] = {110, 147, 196, 220, 262, 330};
    for (std::size_t i = 0; i < sound.samples.size(); ++i) {
        const double t = double(i) / sound.sampleRate;
        const double root = roots[static_cast<std::size_t>(t * 2) % std::size(roots)];
        double x = 0;
        for (const double ratio : {1.0, 1.25, 1.5, 4.0, 16.0})
            x += std::sin(2 * std::numbers::pi * root * ratio * t) / 5;
        sound.samples[i] = static_cast<qint16>(12000 * x);
    }
    return sound;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double seconds = 20;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toDouble();
    }

    // The analysis alone: one second of 48 kHz stereo, in 1024-frame buffers, with no
    // rate limit (every frame analysed: the tap's limit drops every second one).
    {
        const int rate = 48000;
        std::vector<float> buffer(2 * 1024);
        long analyses = 0;
        NotchCore::Analyzer analyzer(
            rate, 2, [&](const NotchCore::BandLevels&) { ++analyses; },
            [] {
                static std::int64_t now = 0;
                return now += 40'000'000; // every frame counts as 40 ms later
            });
        for (std::size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = 0.3f * float(std::sin(2 * std::numbers::pi * 440 * double(i / 2) / rate));
        const int runs = 200;
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < runs; ++r)
            for (int b = 0; b < rate / 1024 + 1; ++b)
                analyzer.consume(buffer.data(), buffer.size());
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        std::printf("analysis alone: %.1f us per second of 48 kHz stereo (every frame analysed; %ld analyses)\n",
                    us / runs, analyses);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("music.wav"));
    if (!TestSupport::writeWav(path, music(seconds + 10))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    QProcess player;
    player.start(QStringLiteral("paplay"), {path});
    if (!player.waitForStarted(5000)) {
        std::fprintf(stderr, "paplay did not start\n");
        return 1;
    }

    Platform::PulseAudioTaps taps;
    std::unique_ptr<Platform::ProcessTap> tap;
    long deliveries = 0;
    QString endedWhy;
    NotchCore::BandLevels smoothed{};
    // Give the player a moment to open its stream, then tap it.
    QTimer::singleShot(1000, &app, [&] {
        tap = std::make_unique<Platform::ProcessTap>(taps, player.processId());
        QObject::connect(tap.get(), &Platform::ProcessTap::bands, &app, [&](const NotchCore::BandLevels& levels) {
            ++deliveries;
            NotchCore::smoothLevels(smoothed, levels);
        });
        QObject::connect(tap.get(), &Platform::ProcessTap::ended, &app, [&](const QString& why) {
            endedWhy = why;
            app.quit();
        });
    });
    double tapStart = 0;
    double processStart = 0;
    QElapsedTimer wall;
    // Measure from the first second of levels on, for the asked number of seconds.
    QTimer::singleShot(2000, &app, [&] {
        tapStart = tapThreadSeconds();
        processStart = processSeconds();
        deliveries = 0;
        wall.start();
        QTimer::singleShot(int(seconds * 1000), &app, [&] { app.quit(); });
    });
    app.exec();

    const double elapsed = wall.isValid() ? wall.nsecsElapsed() / 1e9 : 0;
    player.kill();
    player.waitForFinished(5000);
    if (!endedWhy.isEmpty() || elapsed <= 0) {
        std::fprintf(stderr, "the tap ended: %s\n", qPrintable(endedWhy));
        return 1;
    }
    std::printf("tap thread: %.2f%% of one core\n", 100 * (tapThreadSeconds() - tapStart) / elapsed);
    std::printf("whole process (tap, analysis, smoothing on the GUI thread): %.2f%% of one core\n",
                100 * (processSeconds() - processStart) / elapsed);
    std::printf("level arrays: %.1f a second over %.1f s\n", deliveries / elapsed, elapsed);
    return 0;
}
