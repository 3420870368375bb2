// recognizer_rtf: how fast the on-device recogniser hears the voice phrases. Each phrase is
// spoken by espeak-ng (US English, 16 kHz), fed to the recogniser the application uses a
// microphone buffer (1024 samples) at a time as fast as it takes them, and ended; the time
// from the first buffer to the final result, divided by the length of the audio, is the
// real-time factor (below 1: faster than the words are spoken).
//
//   recognizer_rtf [--repeat N]
//
// Prints each phrase with what was heard, whether it was a command, and its real-time
// factor (the median of N runs, default 3). Needs pocketsphinx's English models and espeak-ng.

#include "Platform/PocketSphinxRecognizer.h"
#include "SoundFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int repeat = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--repeat"))
            repeat = std::max(1, args[i + 1].toInt());
    }
    Platform::PocketSphinxRecognizer recognizer;
    if (!recognizer.isAvailable()) {
        std::fprintf(stderr, "the pocketsphinx English models are not installed\n");
        return 1;
    }
    const QStringList phrases = {
        QStringLiteral("set a timer for five minutes"),
        QStringLiteral("remind me in an hour"),
        QStringLiteral("skip this one"),
        QStringLiteral("what is playing"),
        QStringLiteral("the weather in paris is lovely in the spring"),
        QStringLiteral("how tall is the tallest mountain in the world"),
    };
    double totalAudio = 0;
    double totalDecode = 0;
    for (const QString& phrase : phrases) {
        const std::optional<TestSupport::Sound> sound = TestSupport::spoken(phrase);
        if (!sound) {
            std::fprintf(stderr, "espeak-ng is not installed\n");
            return 1;
        }
        const QByteArray bytes = sound->bytes();
        std::vector<double> factors;
        Platform::Recognition last;
        for (int run = 0; run < repeat; ++run) {
            QEventLoop loop;
            const auto connection = QObject::connect(&recognizer, &Platform::SpeechRecognizer::recognized, &loop,
                                                     [&](const Platform::Recognition& r) {
                                                         if (r.isFinal) {
                                                             last = r;
                                                             loop.quit();
                                                         }
                                                     });
            QTimer::singleShot(120000, &loop, &QEventLoop::quit);
            QElapsedTimer timer;
            timer.start();
            recognizer.start(Platform::RecognitionMode::CommandsAndQuestions);
            for (qsizetype at = 0; at < bytes.size(); at += 2048)
                recognizer.appendAudio(bytes.mid(at, 2048));
            recognizer.endAudio();
            loop.exec();
            QObject::disconnect(connection);
            const double decode = timer.nsecsElapsed() / 1e9;
            // The first run loads the models; it is not counted when there are others.
            if (run > 0 || repeat == 1)
                factors.push_back(decode / sound->seconds());
            if (run > 0 || repeat == 1) {
                totalAudio += sound->seconds();
                totalDecode += decode;
            }
        }
        std::sort(factors.begin(), factors.end());
        std::printf("%-48s %5.2f s  RTF %.3f  heard \"%s\"%s\n", qPrintable(phrase), sound->seconds(),
                    factors[factors.size() / 2], qPrintable(last.text), last.isCommand ? " (command)" : "");
    }
    std::printf("overall real-time factor: %.3f (%.1f s of speech)\n", totalDecode / totalAudio, totalAudio);
    return 0;
}
