/*
 * Feeds command URLs to AppDelegate::open() and compares the recorded target calls and the log
 * lines written meanwhile with what is expected. The table of cases is built before the test
 * folders exist, so its paths hold placeholders that expand() fills in when a case runs. Each test
 * notes the log size before it opens the URLs and then reads only what was added. Two separate
 * tests cover the length limit and how decoded values are written to the log.
 */
#include "ShellFixtures.h"

#include "Base/Prefs.h"
#include "Platform/Paths.h"
#include "Shell/AppDelegate.h"
#include "Shell/RawUrl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters and digits. An empty expected list means that no target may be called.
struct UrlCase {
    const char* name;
    QStringList urls; // "$OUT" stands for the output folder, "$ELSE" for a folder outside it
    QStringList expected; // the recorded calls, with the same placeholders
    const char* logged = nullptr; // a line the dispatch must log besides "URL: ..."
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of UrlCase.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const UrlCase& c, std::ostream* os)
{
    *os << c.name;
}

class UrlCommands : public ::testing::TestWithParam<UrlCase> {
protected:
    static void SetUpTestSuite()
    {
        s_elsewhere = new QTemporaryDir;
        // The output folder must exist before the link can be made inside it.
        Platform::Paths::ensureDir(Platform::Paths::outputDir());
        // A link inside the output folder that leads out of it.
        QFile::link(s_elsewhere->path(), Platform::Paths::outputDir() + "/escape");
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder from disk.
        delete s_elsewhere;
        s_elsewhere = nullptr;
    }
    // Works on its own copy of the text. The outside folder is resolved to its canonical path,
    // which is empty for a folder that does not exist, so this may run only between the suite's
    // setup and teardown.
    static QString expand(QString text)
    {
        return text.replace("$OUT", Platform::Paths::outputDir())
            .replace("$ELSE", QFileInfo(s_elsewhere->path()).canonicalFilePath());
    }
    static inline QTemporaryDir* s_elsewhere = nullptr;
};

TEST_P(UrlCommands, DispatchByTheHostAsWritten)
{
    const UrlCase& c = GetParam();
    Testing::ShellParts parts;
    Testing::RecordingTargets& targets = parts.targets;
    const auto made = parts.delegate();
    AppDelegate& delegate = *made;
    QStringList urls, expected;
    for (const QString& url : c.urls)
        urls << expand(url);
    for (const QString& call : c.expected)
        expected << expand(call);

    // Taken before open(), or the lines of this dispatch would be missed.
    const qint64 offset = Testing::logSize();
    delegate.open(urls);

    EXPECT_EQ(targets.calls, expected);
    const QStringList log = Testing::logMessagesSince(offset);
    qsizetype at = -1;
    for (const QString& url : urls) {
        // Each search starts after the previous hit, so a repeated URL needs a line of its own.
        // With the first URL at 0, the second is sought from 1. A missing line gives -1, which is
        // never greater than at, so the check fails. A newline in a URL is expected as a backslash
        // and an n.
        const qsizetype next = log.indexOf("URL: " + QString(url).replace("\n", "\\n"), at + 1);
        EXPECT_GT(next, at) << "logged in order: " << url.toStdString();
        at = next;
    }
    if (c.logged) {
        EXPECT_TRUE(log.contains(expand(c.logged))) << log.join('\n').toStdString();
    }
    // No case may leave anything in the outside folder, neither by its own path nor through the
    // escape link.
    EXPECT_TRUE(QDir(s_elsewhere->path()).isEmpty());
}

// The folder expected when shots or snapshot gets no dir; notchcheck has a different default.
const QString kDefaultShots = "$OUT/quillmere-shots";

// Hosts and page names are matched by case: "Timer" calls nothing and "Agents" falls back to
// music. Paths are recorded cleaned, so $OUT/a/../b becomes $OUT/b, while $OUT/nope/../../x climbs
// to a sibling of $OUT and is refused. In the demo calls "-" marks an absent out. A refused URL
// does not stop the next one: in the last case only demo:x:- is recorded.
INSTANTIATE_TEST_SUITE_P(
    Shell, UrlCommands,
    ::testing::Values(
        UrlCase{"Timer", {"quillmere://timer?minutes=2&label=Tea"}, {"timer:quillmere://timer?minutes=2&label=Tea"}},
        UrlCase{"TimerWithCapitalIsOnlyLogged", {"quillmere://Timer?minutes=2"}, {}},
        UrlCase{"Search", {"quillmere://search"}, {"search"}}, UrlCase{"Listen", {"quillmere://listen"}, {"listen"}},
        UrlCase{"OpenPage", {"quillmere://open?page=agents"}, {"open:agents"}},
        UrlCase{"OpenWithoutPageIsMusic", {"quillmere://open"}, {"open:music"}},
        UrlCase{"OpenUnknownPageIsMusic", {"quillmere://open?page=Agents"}, {"open:music"}},
        UrlCase{"OpenPageWithoutValueIsMusic", {"quillmere://open?page&page=files"}, {"open:music"}},
        UrlCase{"FirstItemOfANameWins", {"quillmere://open?page=timers&page=files"}, {"open:timers"}},
        UrlCase{"NotchCheckDefault", {"quillmere://notchcheck"}, {"notchcheck:$OUT/quillmere-cutout"}},
        UrlCase{"ShotsInsideTheOutputFolder", {"quillmere://shots?dir=$OUT/a/../b"}, {"shots:$OUT/b"}},
        UrlCase{"ShotsDefault", {"quillmere://shots"}, {"shots:" + kDefaultShots}},
        UrlCase{"DemoDefault", {"quillmere://demo"}, {"demo:list:-"}},
        UrlCase{"DemoNameAndOut", {"quillmere://demo?name=music&out=$OUT/demos.txt"}, {"demo:music:$OUT/demos.txt"}},
        UrlCase{"SnapshotRun", {"quillmere://snapshot"}, {"snapshot:" + kDefaultShots}},
        UrlCase{
            "SnapshotFilmIsAlwaysMusic", {"quillmere://snapshot?film=calendar"}, {"film:" + kDefaultShots + ":music"}},
        UrlCase{"SnapshotStatesWinsOverFilm", {"quillmere://snapshot?film&states&dir=$OUT/s"}, {"states:$OUT/s"}},
        UrlCase{"TwoUrlsRunInOrder", {"quillmere://listen", "quillmere://open?page=stats"}, {"listen", "open:stats"}},
        UrlCase{"UnknownHost", {"quillmere://unknown?page=music"}, {}},
        UrlCase{"NoHost", {"quillmere:open?page=music", "quillmere:///open"}, {}},
        UrlCase{"Malformed",
                {"quillmere://open?page=%zz", "not a url", "quillmere://open\n?page=agents"},
                {},
                "Cannot run the URL because it is malformed"},
        UrlCase{"DirOutsideIsRefused",
                {"quillmere://notchcheck?dir=$ELSE"},
                {},
                "Cannot write to $ELSE because it is outside $OUT"},
        UrlCase{"DotDotOutIsRefused",
                {"quillmere://shots?dir=$OUT/../x", "quillmere://snapshot?dir=$OUT/nope/../../x"},
                {}},
        UrlCase{"LinkOutIsRefused", {"quillmere://snapshot?states&dir=$OUT/escape/x"}, {}},
        UrlCase{"RelativeDirIsRefused", {"quillmere://shots?dir=shots"}, {}},
        UrlCase{"DemoOutOutsideIsRefused",
                {"quillmere://demo?out=$ELSE/list.txt", "quillmere://demo?name=x"},
                {"demo:x:-"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlCommandLimits, AnOverlongUrlIsRefusedBeforeAnythingElse)
{
    Testing::ShellParts parts;
    const auto delegate = parts.delegate();
    // The text before the padding has 33 characters, so the URL is 33 over the limit. It would
    // otherwise be valid, which leaves the length as the only ground for refusal.
    const QString url = "quillmere://open?page=agents&pad=" + QString(RawUrl::kMaxLength, 'a');
    const qint64 offset = Testing::logSize();
    delegate->open({url, "quillmere://open?page=files"});

    EXPECT_EQ(parts.targets.calls, QStringList{"open:files"});
    const QStringList log = Testing::logMessagesSince(offset);
    // The refusal comes first and the second URL's line follows directly, so the long URL gets no
    // "URL: " line. value() gives an empty string when the log is shorter, which fails the check
    // without a crash.
    EXPECT_EQ(log.value(0),
              QStringLiteral("Refused a URL of %1 characters: a command URL has at most %2")
                  .arg(url.size())
                  .arg(RawUrl::kMaxLength));
    EXPECT_EQ(log.value(1), "URL: quillmere://open?page=files");
    EXPECT_FALSE(RawUrl::parse(url));
    // Cut to exactly kMaxLength it parses, so the limit itself is still allowed.
    EXPECT_TRUE(RawUrl::parse(url.left(RawUrl::kMaxLength)));
}

TEST(UrlCommandLimits, DecodedValuesCannotForgeLogLines)
{
    Testing::ShellParts parts;
    const auto delegate = parts.delegate();
    const qint64 offset = Testing::logSize();
    // Decoded, the path holds a newline, a bracketed time, an escape character and U+202E, which
    // reverses the text direction. It also lies outside the output folder, so the refusal message
    // has to quote it.
    delegate->open({"quillmere://notchcheck?dir=/x%0A%5B12:00:00%5D%20forged%1B%5B31m%E2%80%AE"});

    const QStringList log = Testing::logMessagesSince(offset);
    // The control characters must appear as visible escapes while the brackets stay as they are. A
    // raw newline would split the message, and its second half would look like an entry with its
    // own time.
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot write to /x\\n[12:00:00] forged\\x1b[31m\\u{202e} because it is "
                                            "outside %1")
                                 .arg(Platform::Paths::outputDir())))
        << log.join('|').toStdString();
}

} // namespace
