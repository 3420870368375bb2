/*
 * Covers feedback from its text to its sending. The first tests call the Feedback functions
 * directly with fixed samples and compare the mail link and the diagnostics with fixture files.
 * The later ones go through FeedbackActions, which gets screens, crash reports, clock and desktop
 * entries from outside, along with a function that opens links. One of them reads a report left by
 * a program that really crashed; the other records the links instead of opening them.
 */
#include "Settings/Feedback.h"
#include "Settings/FeedbackActions.h"

#include "FakeClock.h"
#include "FakeCrashReports.h"
#include "FakeScreens.h"
#include "Platform/CrashReports.h"
#include "Platform/DesktopEntries.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

// A file that cannot be opened records a failure and the test goes on with an empty text, since
// ASSERT_TRUE cannot be used in a function that returns a value.
QString fixture(const QString& name)
{
    QFile file(QStringLiteral(QM_SETTINGS_FIXTURES "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QString text = QString::fromUtf8(file.readAll());
    // Fixture files end in a line break; the texts do not.
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}

// The C locale gives the same date format on every machine.
const QLocale kLocale = QLocale::c();

// Fixed date, version and frames, so that the diagnostics made from it can be compared with a
// fixture word for word.
Platform::RecentCrash sampleCrash()
{
    Platform::RecentCrash crash;
    crash.date = QDateTime(QDate(2026, 12, 14), QTime(9, 41));
    crash.version = "0.1.0 (1)";
    crash.type = "SIGSEGV";
    crash.frames = {"Platform::crash()",
                    "NotchController::close()",
                    "NotchManager::clearToast()",
                    "PlaygroundTab::revertToNormal()",
                    "AppDelegate::open()",
                    "QObject::event()",
                    "main"};
    crash.count = 3;
    return crash;
}

Feedback::System sampleSystem()
{
    Feedback::System system;
    system.appVersion = "0.1.0 (1)";
    system.os = "6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))";
    system.model = "ThinkPad X1 Carbon Gen 11";
    system.architecture = "x86_64";
    system.cutout = false;
    system.crash = sampleCrash();
    return system;
}

TEST(Feedback, KindsVersionAndPlaceholders)
{
    EXPECT_EQ(Feedback::fromString("Question"), Feedback::Kind::question);
    // Kinds are matched with their case: "Question" is one, "question" is not.
    EXPECT_FALSE(Feedback::fromString("question"));
    EXPECT_EQ(Feedback::placeholder(Feedback::Kind::love), "What's working for you?");
    EXPECT_EQ(Feedback::appVersion("2.4", "81"), "2.4 (81)");
    // Each missing part becomes a question mark of its own, so a known version is kept when the
    // build is missing.
    EXPECT_EQ(Feedback::appVersion("2.4", std::nullopt), "2.4 (?)");
    EXPECT_EQ(Feedback::appVersion(std::nullopt, std::nullopt), "? (?)");
    EXPECT_EQ(Feedback::page().path(), "/feedback");
    EXPECT_EQ(Feedback::page().scheme(), "https");
}

TEST(Feedback, TheMailLinkMatchesItsFixture)
{
    // Blanks around the note go; the diagnostics follow the separator unchanged; characters
    // that mean something in a link are encoded, so the note cannot add a field.
    const QUrl link =
        Feedback::mailto(Feedback::Kind::question, "  Does it work with 2 displays? a&b=c+d #1\n",
                         "Quillmere 0.1.0 (1)\nLast crash: none on record", "0.1.0 (1)", "feedback@quillmere.app");
    EXPECT_EQ(QString::fromLatin1(link.toEncoded()), fixture("mailto-question.txt"));
    const QUrlQuery query(link);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Quillmere question (v0.1.0 (1))");
    EXPECT_EQ(
        query.queryItemValue("body", QUrl::FullyDecoded),
        "Does it work with 2 displays? a&b=c+d #1\n\n— Diagnostics —\nQuillmere 0.1.0 (1)\nLast crash: none on record");
    // Still only subject and body: the & in the note's "a&b=c+d" was encoded and did not start a
    // third field.
    EXPECT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(link.path(), "feedback@quillmere.app");

    // Without diagnostics the body is the trimmed note alone, with no separator after it.
    const QUrl plain = Feedback::mailto(Feedback::Kind::bug, " \t word \n", std::nullopt, "0.1.0 (1)");
    EXPECT_EQ(QUrlQuery(plain).queryItemValue("body", QUrl::FullyDecoded), "word");
}

TEST(Feedback, TheDiagnosticsMatchTheirFixture)
{
    EXPECT_EQ(Feedback::diagnostics(sampleSystem(), kLocale), fixture("diagnostics.txt"));

    // Takes away what may be unknown. Every part keeps its line, so the result has five lines and
    // the positions checked below stay fixed.
    Feedback::System bare = sampleSystem();
    bare.model.clear();
    bare.cutout.reset();
    bare.crash.reset();
    const QStringList lines = Feedback::diagnostics(bare, kLocale).split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[2], "Computer unknown · x86_64");
    EXPECT_EQ(lines[3], "Display: unknown");
    EXPECT_EQ(lines[4], "Last crash: none on record");
    // The cutout has three states: unset reads "unknown", true "has a notch", and false "no notch
    // (pill)", as the crash test below expects.
    bare.cutout = true;
    EXPECT_EQ(Feedback::diagnostics(bare, kLocale).split('\n')[3], "Display: has a notch");
}

// A real program killed by SIGSEGV leaves a report that the diagnostics summarise.
TEST(Feedback, ACrashedProgramIsSummarised)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/crashes";
    QProcess probe;
    probe.start(QStringLiteral(QM_CRASH_PROBE), {"segv", folder, "0.1.0 (1)"});
    ASSERT_TRUE(probe.waitForFinished(30000));
    // Shows that the probe was ended by the crash and did not merely return an error code.
    EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit);

    Testing::FakeScreens screens;
    screens.setScreens({Testing::FakeScreens::plain("A", {0, 0, 1920, 1080})});
    Platform::FolderCrashReports reports(folder);
    // The report comes from a real process run just now, so the clock starts at the real time to
    // place the crash within the last 14 days.
    Testing::FakeClock clock(QDateTime::currentDateTime());
    Platform::XdgDesktopEntries entries;
    FeedbackActions actions({screens, reports, clock, entries}, [](const QUrl&) { return true; });
    const QStringList lines = actions.diagnostics().split('\n');
    ASSERT_GE(lines.size(), 6) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[3], "Display: no notch (pill)");
    EXPECT_TRUE(lines[4].startsWith("Last crash: ")) << lines[4].toStdString();
    EXPECT_TRUE(lines[4].endsWith(" · v0.1.0 (1) · SIGSEGV · 1 in 14 days")) << lines[4].toStdString();
    EXPECT_EQ(lines[5], "  crashProbeWriteThroughNull()");
    // Five lines come before the frames, so a limit of ten leaves room for at most five frames,
    // however deep the stack was.
    EXPECT_LE(lines.size(), 10);

    // Fourteen days later it no longer counts.
    clock.advance(15 * 24 * 3600);
    // The clock has moved by 15 * 24 * 3600 = 1,296,000 seconds, 15 days, which is past the 14
    // counted ones.
    EXPECT_EQ(actions.diagnostics().split('\n').last(), "Last crash: none on record");
}

TEST(Feedback, SendingHandsTheLinkToTheMailApplication)
{
    Testing::FakeScreens screens;
    Testing::FakeCrashReports reports;
    Testing::FakeClock clock;
    Platform::XdgDesktopEntries entries;
    QList<QUrl> opened;
    // Captured by reference, so changing it later makes the same opener refuse a link.
    bool accept = true;
    FeedbackActions actions({screens, reports, clock, entries}, [&](const QUrl& url) {
        opened << url;
        return accept;
    });
    // An invalid QVariant means that no diagnostics are attached; the body is then just the note.
    EXPECT_TRUE(actions.send("Idea", "More pages", QVariant()));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue("body", QUrl::FullyDecoded), "More pages");
    accept = false;
    // The link is still built and handed over, so opened grows to two; the false is the opener's
    // answer passed back.
    EXPECT_FALSE(actions.send("Bug", "It broke", QString("summary")));
    EXPECT_TRUE(QUrlQuery(opened[1]).queryItemValue("body", QUrl::FullyDecoded).endsWith("— Diagnostics —\nsummary"));
    EXPECT_FALSE(actions.send("bug", "It broke", QVariant()));
    // The opener refuses at this point anyway, so the false above proves little by itself. The
    // unchanged count shows that the unknown kind "bug" was turned down before any link was handed
    // over.
    EXPECT_EQ(opened.size(), 2);

    // Puts other text in first, so an address left on the clipboard earlier cannot make the check
    // pass.
    QGuiApplication::clipboard()->setText("something else");
    actions.copyAddress();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Feedback::address());
}

} // namespace
