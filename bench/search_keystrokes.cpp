// search_keystrokes: the quick-search model while a person types. 1,000 queries (sums,
// percentages, unit conversions and plain questions) are typed one keystroke at a time into
// the real QuickSearch, each ended by Return; every keystroke is timed, and so is the local
// answer (calculator, then units) of the text typed so far.
//
//   search_keystrokes [--queries N] [--seed N]
//
// Prints p50, p99 and the largest time per keystroke, in microseconds. No network: the web
// client never answers and the suggestion pause never ends while the loop runs, so the
// figures are the model's and the rules' own.

#include "Base/MotionTuning.h"
#include "Base/Prefs.h"
#include "Features/Search/AnswerProviders.h"
#include "Features/Search/QuickSearch.h"
#include "NotchCore/Locale.h"
#include "NotchCore/SmartAnswers.h"
#include "Platform/Clock.h"
#include "Platform/KeyFile.h"
#include "Platform/UserDefaults.h"
#include "Platform/X11EventMonitor.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

/// A web client whose requests never come back.
class SilentWeb final : public Platform::WebClient {
public:
    Platform::WebHandle send(const Platform::WebRequest&, QObject*,
                             std::function<void(const Platform::WebResponse&)>) override
    {
        return Platform::WebHandle(std::make_shared<Platform::WebHandle::State>());
    }
    Platform::WebHandle stream(const Platform::WebRequest&, QObject*, Platform::WebStream) override
    {
        return Platform::WebHandle(std::make_shared<Platform::WebHandle::State>());
    }
};

/// A keyring without keys that answers at once.
class EmptyKeyring final : public Platform::SecretStore {
public:
    void read(const QString&, QObject*, ReadDone done) override { done(Status::NotFound, {}); }
    void write(const QString&, const QString&, QObject*, Done done) override { done(Status::Done); }
    void remove(const QString&, QObject*, Done done) override { done(Status::Done); }
};

std::vector<QString> makeQueries(int count, unsigned seed)
{
    std::mt19937 random(seed);
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    const char* units[][2] = {{"km", "mi"}, {"c", "f"}, {"kg", "lb"}, {"m", "ft"}, {"l", "gal"}, {"oz", "g"}};
    const char* words[] = {"weather in paris",          "who wrote dune",
                           "define serendipity",        "how tall is everest",
                           "translate hello to french", "best pizza near me"};
    std::vector<QString> queries;
    for (int i = 0; i < count; ++i) {
        switch (i % 5) {
        case 0:
            queries.push_back(QStringLiteral("%1 + %2").arg(pick(1, 9999)).arg(pick(1, 9999)));
            break;
        case 1:
            queries.push_back(QStringLiteral("%1% of %2").arg(pick(1, 99)).arg(pick(10, 5000)));
            break;
        case 2:
            queries.push_back(QStringLiteral("(%1 + %2) * %3 / %4")
                                  .arg(pick(1, 99))
                                  .arg(pick(1, 99))
                                  .arg(pick(2, 9))
                                  .arg(pick(2, 9)));
            break;
        case 3: {
            const auto& pair = units[pick(0, 5)];
            queries.push_back(QStringLiteral("%1.%2 %3 to %4").arg(pick(1, 500)).arg(pick(0, 9)).arg(pair[0], pair[1]));
            break;
        }
        default:
            queries.push_back(QString::fromLatin1(words[pick(0, 5)]));
            break;
        }
    }
    return queries;
}

struct Figures {
    std::vector<double> micros;

    void report(const char* what)
    {
        std::sort(micros.begin(), micros.end());
        const auto at = [&](double q) {
            return micros[std::min(micros.size() - 1, std::size_t(q * double(micros.size())))];
        };
        std::printf("%-34s %7zu keystrokes   p50 %8.2f us   p99 %8.2f us   max %9.2f us\n", what, micros.size(),
                    at(0.50), at(0.99), micros.back());
    }
};

template <typename Fn> double timed(Fn&& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int count = 1000;
    unsigned seed = 16;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--queries"))
            count = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == QLatin1String("--seed"))
            seed = arguments[i + 1].toUInt();
    }
    NotchCore::setCurrentLocale("en_US");

    QTemporaryDir dir;
    Platform::SystemClock clock;
    Platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")), clock);
    MotionTuning motion;
    Prefs prefs(defaults, motion);
    Platform::X11EventMonitor monitor; // never started: no keys reach the model here
    SilentWeb web;
    EmptyKeyring keyring;
    Platform::KeyFile keys(keyring, dir.path());
    NoAnswerProviders answers;
    QuickSearch search({clock, prefs, monitor, web, Platform::WebServices(), keys, answers, {}});
    QObject host;
    host.setProperty("searchHeight", 0.0);
    host.setProperty("searching", true);
    host.setProperty("isOpen", true);

    const std::vector<QString> queries = makeQueries(count, seed);
    Figures model, local, returns;
    int answered = 0;
    for (int round = 0; round < 2; ++round) { // the first round warms caches up and is not counted
        for (const QString& query : queries) {
            search.attach(&host);
            for (qsizetype n = 1; n <= query.size(); ++n) {
                const QString typed = query.left(n);
                const double modelTime = timed([&] { search.setQuery(typed); });
                const std::string text = typed.toStdString();
                const double localTime = timed([&] {
                    if (!NotchCore::SmartAnswers::calculate(text))
                        (void)NotchCore::SmartAnswers::convertUnits(text);
                });
                if (round == 1) {
                    model.micros.push_back(modelTime);
                    local.micros.push_back(localTime);
                }
            }
            const double returnTime = timed([&] { search.submit(); });
            if (round == 1) {
                returns.micros.push_back(returnTime);
                answered += search.answerState() == QLatin1String("done") ? 1 : 0;
            }
            search.detach(&host);
            QCoreApplication::processEvents();
        }
    }
    std::printf("search_keystrokes: %d queries, %d answered locally on Return\n", count, answered);
    model.report("keystroke through the model");
    local.report("local answer of the typed text");
    returns.report("Return (answer in place)");
    return 0;
}
