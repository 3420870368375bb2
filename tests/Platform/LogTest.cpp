/*
 * Checks Log's line format, its escaping of outside text, the file it writes and the list of
 * recent lines it keeps. The fixture points XDG_STATE_HOME at a fresh folder, so each test starts
 * without a log file, and it owns a Log object that receives the lines. A line is in the file when
 * Log::info returns, but it reaches the list only through the event loop. Tests therefore read the
 * file straight away and call drain() or wait before they look at the list.
 */
#include "Platform/Log.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

namespace {
class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_state.isValid());
        m_old = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", m_state.path().toUtf8());
        // Delivers whatever was still queued before the test, so that it cannot turn up in the
        // middle of it.
        drain();
    }
    // A variable that was unset comes back empty, which the XDG rules treat as unset.
    void TearDown() override { qputenv("XDG_STATE_HOME", m_old); }

    // Runs the posted events of this thread, which is how logged lines arrive in the list.
    static void drain() { QCoreApplication::processEvents(); }

    // Splits the file at its line breaks and drops the empty piece after the last one, so "a\nb\n"
    // gives two entries. A message with a line break inside therefore counts as several lines
    // here. A missing file gives an empty list.
    QStringList fileLines() const
    {
        QFile file(Log::fileURL());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    QTemporaryDir m_state;
    QByteArray m_old;
    Log m_log{nullptr};
};
} // namespace

TEST_F(LogTest, FirstCallCreatesTheFileAndLaterCallsAppend)
{
    // The fixture's Log already exists, so making one does not create the file; the first message
    // does.
    EXPECT_FALSE(QFile::exists(Log::fileURL()));
    Log::info(QStringLiteral("first"));
    EXPECT_EQ(fileLines().size(), 1);
    Log::info(QStringLiteral("second"));
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("] first")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("] second")));
    EXPECT_TRUE(Log::fileURL().startsWith(m_state.path() + QStringLiteral("/quillmere/")));
}

TEST_F(LogTest, LineFormat)
{
    // Accepts any time format with two digits in a row inside the brackets, because the format
    // depends on the locale. The dot has to match line breaks too, or "two\nlines" would not be
    // captured whole.
    const QRegularExpression shape(QStringLiteral(R"(^\[[^\]]*\d\d[^\]]*\] (.*)$)"),
                                   QRegularExpression::DotMatchesEverythingOption);
    struct Case {
        QString message;
        QString shown;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Quillmere ready"), QStringLiteral("Quillmere ready")},
        {QString(), QString()},
        {QStringLiteral("two\nlines"), QStringLiteral("two\nlines")},
    };
    for (const Case& c : cases) {
        const QString line = Log::stamp(c.message);
        const auto match = shape.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        EXPECT_EQ(match.captured(1), c.shown);
    }
    EXPECT_TRUE(Log::stamp(QString()).endsWith(QStringLiteral("] ")));
}

TEST_F(LogTest, OutsideTextIsEscapedToOneHarmlessLine)
{
    // Line breaks, control characters and the marks that reorder or separate text become visible
    // escapes, while ordinary text in any script passes unchanged. Codes up to 0x9b appear here as
    // two hex digits, the larger ones in braces. A backslash in the text is not doubled.
    const struct {
        QString text;
        QString escaped;
    } cases[] = {
        {QStringLiteral("plain text, é and 日本"), QStringLiteral("plain text, é and 日本")},
        {QStringLiteral("a\nb\rc\td"), QStringLiteral("a\\nb\\rc\\td")},
        {QStringLiteral("\x1b[31mred"), QStringLiteral("\\x1b[31mred")},
        {QString(QChar(0)) + QStringLiteral("\x7f"), QStringLiteral("\\x00\\x7f")},
        {QString(QChar(0x85)) + QChar(0x9b), QStringLiteral("\\x85\\x9b")},
        {QString(QChar(0x2028)) + QChar(0x202e) + QChar(0x2066), QStringLiteral("\\u{2028}\\u{202e}\\u{2066}")},
        {QStringLiteral("back\\slash"), QStringLiteral("back\\slash")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Log::escaped(c.text), c.escaped) << c.text.toStdString();
}

TEST_F(LogTest, StampIsTheTimeOfDayInTheUsersLocale)
{
    // Hours, minutes and seconds in the locale's standard style, no date; the system locale
    // comes from the environment, so each case runs in a process of its own.
    struct Case {
        const char* locale;
        const char* time;
        const char* line;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "09:05:07", "[9:05:07 AM] ready"},
        {"en_US.UTF-8", "21:05:07", "[9:05:07 PM] ready"},
        {"en_GB.UTF-8", "21:05:07", "[21:05:07] ready"},
        {"de_DE.UTF-8", "09:05:07", "[09:05:07] ready"},
        {"C", "00:00:00", "[00:00:00] ready"},
    };
    for (const Case& c : cases) {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL overrides the other LC_ variables and LANG, but LANGUAGE is separate, so all
        // inherited settings are cleared first.
        for (const char* name : {"LANG", "LANGUAGE", "LC_TIME", "LC_MESSAGES", "LC_NUMERIC"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(LOG_STAMP_PROBE), {QString::fromLatin1(c.time)});
        ASSERT_TRUE(probe.waitForFinished(30000)) << c.locale;
        // The probe exits with 2 when it cannot read the time, so a bad argument shows here and
        // not as an odd line.
        ASSERT_EQ(probe.exitCode(), 0) << c.locale;
        const QString line = QString::fromUtf8(probe.readAllStandardOutput());
        EXPECT_EQ(line, QString::fromUtf8(c.line)) << c.locale << " " << c.time;
    }
}

TEST_F(LogTest, ListKeepsTheNewest300AndMultilineMessagesAsOneEntry)
{
    for (int i = 0; i < Log::kMaxLines + 1; ++i)
        Log::info(QStringLiteral("line %1").arg(i));
    Log::info(QStringLiteral("a\nb"));
    drain();
    const QStringList lines = m_log.lines();
    ASSERT_EQ(lines.size(), Log::kMaxLines);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("] line 2")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("] a\nb")));
}

TEST_F(LogTest, ALogMadeLaterTakesTheLinesAndHandsThemBackWhenItGoes)
{
    {
        Log later{nullptr};
        Log::info(QStringLiteral("to the later log"));
        // Joining makes sure that the thread's line is posted before `later` is destroyed at the
        // end of the block.
        std::thread([] { Log::info(QStringLiteral("posted from a thread")); }).join();
        // Destroyed with both lines still posted to it: they are dropped, not delivered.
    }
    Log::info(QStringLiteral("back to the first"));
    drain();
    const QStringList lines = m_log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("] back to the first")));
    // All three lines are in the file, so the two dropped ones are lost only to the list.
    EXPECT_EQ(fileLines().size(), 3);
}

TEST_F(LogTest, LinesFromManyThreadsReachTheFileWhole)
{
    constexpr int kThreads = 8, kEach = 200;
    // A long payload makes mixed writes show: a torn line would lack its opening bracket or its
    // full run of x.
    const QString payload(200, QLatin1Char('x'));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &payload] {
            for (int i = 0; i < kEach; ++i)
                Log::info(QStringLiteral("t%1 %2 ").arg(t).arg(i) + payload);
        });
    for (auto& thread : threads)
        thread.join();
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), kThreads * kEach);
    for (const QString& line : lines)
        ASSERT_TRUE(line.endsWith(payload) && line.startsWith(QLatin1Char('['))) << line.left(80).toStdString();
    // The lines were posted from other threads, so the event loop has to run before the list
    // fills. One delivered line is enough here, because the file check above already covers the
    // full count.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            const QStringList l = m_log.lines();
            return !l.isEmpty() && l.last().endsWith(QStringLiteral("x"));
        },
        5000));
}
