/*
 * Exercises adding and removing the Quillmere hook in a temporary home folder: the executable
 * under .quillmere/bin and the entries merged into .claude/settings.json. The fixture builds the
 * home, a small shell script as the hook's source and an installer with a fixed clock, which makes
 * backup names predictable. Tests usually write a settings file, install or uninstall, and read
 * the result back, as ordered JSON for structure or as raw bytes where nothing may change.
 * Failures are checked by their domain and code and by what was left on disk. isInstalled and
 * uninstall are static and take no path, so they act on whichever home is current.
 */
#include "Features/Agents/HookInstaller.h"

#include "FakeClock.h"
#include "Platform/Log.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

using Json = nlohmann::ordered_json;
using Testing::readAll;
using Testing::writeAll;

namespace {

// Stands in for the hook executable: records its argument so that a test can run the
// installed command through the shell.
const QByteArray kFakeHook = "#!/bin/sh\nprintf '%s' \"$1\" > \"$HOME/ran\"\n";

// The home and the installer belong together: the installer's source file lies inside the home, so
// useHome() replaces both. Paths are worked out from m_home on each call and stay right after a
// change of home.
class HookInstallerTest : public ::testing::Test {
protected:
    void SetUp() override { useHome(QStringLiteral("home")); }

    void useHome(const QString& name)
    {
        // Destroys the old home before the next one is made. The assignment alone would build the
        // new home first and tear the old one down afterwards, so the two would overlap.
        m_home.reset();
        m_home = std::make_unique<Testing::TempHome>(name);
        const QString source = m_home->file(QStringLiteral("built-hook"));
        ASSERT_TRUE(writeAll(source, kFakeHook));
        m_installer = std::make_unique<HookInstaller>(m_clock, source);
    }
    HookInstaller& installer() { return *m_installer; }

    QString settings() const { return m_home->file(QStringLiteral(".claude/settings.json")); }
    QString script() const { return m_home->file(QStringLiteral(".quillmere/bin/quillmere-hook")); }
    // Parsing throws if the file is absent, empty or broken, so call this after a step that should
    // have left valid JSON. Keys keep the order they have in the file, which lets tests check it.
    Json settingsJson() const
    {
        const QByteArray bytes = readAll(settings());
        return Json::parse(bytes.begin(), bytes.end());
    }
    // Sorted by name, so an earlier second comes first, and a bare stamp comes before the same
    // stamp with "-2" added.
    QStringList backups() const
    {
        return QDir(m_home->file(QStringLiteral(".claude")))
            .entryList({QStringLiteral("settings.json.quillmere-backup-*")}, QDir::Files, QDir::Name);
    }
    // The nine permission bits, or -1 if the file cannot be examined, which matches no expected
    // mode.
    static int mode(const QString& path)
    {
        struct stat info { };
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    }
    // Searches each entry's serialised text, so it works for entries of any shape. An entry counts
    // once, however often it names the hook.
    static int ownEntries(const Json& list)
    {
        int count = 0;
        for (const auto& entry : list)
            count += entry.dump().find("quillmere-hook") != std::string::npos;
        return count;
    }

    // Stands still unless a test advances it. These seconds appear unchanged in the backup names.
    Testing::FakeClock m_clock{QDateTime::fromSecsSinceEpoch(1'800'000'000)};
    std::unique_ptr<Testing::TempHome> m_home;
    std::unique_ptr<HookInstaller> m_installer;
};

TEST_F(HookInstallerTest, FreshHomeGetsEveryEventAndTheHook)
{
    EXPECT_FALSE(HookInstaller::isInstalled());
    installer().install();

    EXPECT_TRUE(HookInstaller::isInstalled());
    EXPECT_EQ(readAll(script()), kFakeHook);
    EXPECT_EQ(mode(script()), 0755);
    // There was no settings file before, so there was nothing to back up.
    EXPECT_TRUE(backups().isEmpty());

    const Json root = settingsJson();
    ASSERT_EQ(root.size(), 1u);
    const Json& hooks = root.at("hooks");
    std::vector<std::string> names;
    for (const auto& item : hooks.items())
        names.push_back(item.key());
    // Compared as a list, so both the set of events and their order in the file are fixed.
    EXPECT_EQ(names,
              (std::vector<std::string>{"SessionStart", "UserPromptSubmit", "PreToolUse", "PostToolUse", "Notification",
                                        "Stop", "SessionEnd", "PermissionRequest"}));
    const std::string path = script().toStdString();
    // PermissionRequest differs from the other events in two ways: its command ends in
    // "permission" instead of "event", and its timeout is 600 instead of 5.
    for (const auto& item : hooks.items()) {
        const bool permission = item.key() == "PermissionRequest";
        const Json expected = {{"matcher", "*"},
                               {"hooks",
                                Json::array({{{"type", "command"},
                                              {"command", path + (permission ? " permission" : " event")},
                                              {"timeout", permission ? 600 : 5}}})}};
        // Compares the whole list, so an extra entry, an extra key or a different key order fails
        // as well.
        EXPECT_EQ(item.value(), Json::array({expected})) << item.key();
    }
}

TEST_F(HookInstallerTest, MergesWithOtherToolsKeepsOrderAndUninstallsCleanly)
{
    QDir().mkpath(m_home->file(QStringLiteral(".claude")));
    // Holds the cases a merge can meet: another tool's entry under an event the installer also
    // uses, an event it does not use, a value of the wrong type, and keys before and after "hooks"
    // whose places must be kept.
    const QByteArray original = R"({
  "model": "opus",
  "hooks": {
    "PreToolUse": [ { "matcher": "Bash", "hooks": [ { "type": "command", "command": "other-tool pre" } ] } ],
    "Custom": [ { "matcher": "*", "hooks": [ { "type": "command", "command": "other-tool custom" } ] } ],
    "Stop": "not a list"
  },
  "env": { "URL": "https://example.org/a" }
})";
    ASSERT_TRUE(writeAll(settings(), original));
    // Tight permissions, to show below that neither the rewritten file nor its backup becomes
    // readable by others.
    ASSERT_EQ(::chmod(QFile::encodeName(settings()).constData(), 0600), 0);

    installer().install();
    // Moves the clock on by a second, so that the repeated install gets a stamp of its own. That
    // second install must not add the entries again.
    m_clock.advance(1);
    installer().install();

    const Json root = settingsJson();
    std::vector<std::string> top;
    for (const auto& item : root.items())
        top.push_back(item.key());
    EXPECT_EQ(top, (std::vector<std::string>{"model", "hooks", "env"}));
    EXPECT_EQ(root.at("env").at("URL"), "https://example.org/a");
    // Looks at the raw bytes, because parsing would turn an escaped slash back into a plain one
    // and hide the difference.
    EXPECT_NE(readAll(settings()).indexOf("https://example.org/a"), -1) << "slashes stay unescaped";
    EXPECT_EQ(mode(settings()), 0600);

    const Json& hooks = root.at("hooks");
    // The other tool's entry plus one of ours, even after two installs; the other tool's entry
    // stays in front.
    ASSERT_EQ(hooks.at("PreToolUse").size(), 2u);
    EXPECT_EQ(hooks.at("PreToolUse")[0].at("hooks")[0].at("command"), "other-tool pre");
    EXPECT_EQ(ownEntries(hooks.at("PreToolUse")), 1);
    EXPECT_EQ(ownEntries(hooks.at("Stop")), 1);
    EXPECT_EQ(hooks.at("Stop").size(), 1u) << "a value that is not a list is replaced";
    EXPECT_EQ(hooks.at("Custom").size(), 1u);
    for (const QString& event : HookInstaller::events)
        EXPECT_EQ(ownEntries(hooks.at(event.toStdString())), 1) << event.toStdString();

    const QStringList made = backups();
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made.first(), QStringLiteral("settings.json.quillmere-backup-1800000000"));
    // The first backup holds the bytes from before the first install; the one stamped a second
    // later was made by the second.
    EXPECT_EQ(readAll(m_home->file(QStringLiteral(".claude/") + made.first())), original);
    EXPECT_EQ(mode(m_home->file(QStringLiteral(".claude/") + made.first())), 0600);

    HookInstaller::uninstall();
    const Json after = settingsJson();
    EXPECT_EQ(after.at("model"), "opus");
    const Json& left = after.at("hooks");
    // PreToolUse and Custom remain because other tools have entries there. The remaining events,
    // Stop among them, held nothing but our entry, so their keys go too instead of staying as
    // empty lists.
    EXPECT_EQ(left.size(), 2u);
    EXPECT_EQ(left.at("PreToolUse").size(), 1u);
    EXPECT_EQ(left.at("PreToolUse")[0].at("hooks")[0].at("command"), "other-tool pre");
    EXPECT_TRUE(left.contains("Custom"));
    EXPECT_FALSE(HookInstaller::isInstalled());
    EXPECT_EQ(backups().size(), 2) << "removing makes no backup";
    EXPECT_TRUE(QFileInfo::exists(script())) << "removing leaves the hook in place";
}

TEST_F(HookInstallerTest, UninstallDropsHooksWhenOnlyOursWereThere)
{
    installer().install();
    HookInstaller::uninstall();
    // "hooks" itself goes once it has no events left, so the result is {} and not an object with
    // an empty "hooks".
    EXPECT_EQ(settingsJson(), Json::object());

    // Nothing to do: no file, or a file without hooks.
    QFile::remove(settings());
    EXPECT_NO_THROW(HookInstaller::uninstall());
    // Uninstalling must not create a settings file where there was none.
    EXPECT_FALSE(QFileInfo::exists(settings()));
}

TEST_F(HookInstallerTest, AwkwardHomeFoldersStillRunTheHook)
{
    // Each folder name with the form it must take in the shell command. Special characters get a
    // backslash, and so does the accented letter. A newline is quoted instead, because the shell
    // drops a backslash followed by a newline, which would join "line" and "break". The last name
    // needs no escaping and must stay as it is.
    const struct {
        QString home;
        QString escaped;
    } cases[] = {
        {QStringLiteral("my home"), QStringLiteral("my\\ home")},
        {QStringLiteral("it's"), QStringLiteral("it\\'s")},
        {QStringLiteral("a\"b$c`d;e&f"), QStringLiteral("a\\\"b\\$c\\`d\\;e\\&f")},
        {QStringLiteral("caf\u00e9"), QStringLiteral("caf\\\u00e9")},
        {QStringLiteral("line\nbreak"), QStringLiteral("line'\n'break")},
        {QStringLiteral("plain_1.2-x"), QStringLiteral("plain_1.2-x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home.toStdString());
        useHome(c.home);
        installer().install();
        const std::string command = settingsJson().at("hooks").at("PreToolUse")[0].at("hooks")[0].at("command");
        const QString parent = QFileInfo(m_home->path()).path();
        // The parent folder is compared unescaped, so this holds as long as the temporary folder's
        // own path has no character that needs escaping.
        EXPECT_EQ(QString::fromStdString(command),
                  parent + QLatin1Char('/') + c.escaped + QStringLiteral("/.quillmere/bin/quillmere-hook event"));

        QProcess shell;
        // Matching text alone would not prove that the escaping works. Here a shell splits the
        // command itself, and the hook writes its first argument to "ran" in the home folder; a
        // path broken in two would fail to start or pass something else.
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(command)});
        ASSERT_TRUE(shell.waitForFinished(10000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
        EXPECT_EQ(readAll(m_home->file(QStringLiteral("ran"))), "event");
    }
}

TEST_F(HookInstallerTest, RefusesFilesItCannotEdit)
{
    // Two kinds of refusal: valid JSON that is not an object gives code 2 in the Quillmere domain,
    // and text that does not parse, including an empty file, gives 101 in the JSON domain.
    const struct {
        QByteArray content;
        QString domain;
        int code;
    } cases[] = {
        {"[1, 2]", QStringLiteral("Quillmere"), 2},
        {"\"text\"", QStringLiteral("Quillmere"), 2},
        {"{ \"hooks\": ", QStringLiteral("JSON"), 101},
        {"", QStringLiteral("JSON"), 101},
    };
    QDir().mkpath(m_home->file(QStringLiteral(".claude")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        ASSERT_TRUE(writeAll(settings(), c.content));
        try {
            installer().install();
            // This records a failure without throwing, so the checks on the file below still run.
            ADD_FAILURE() << "install accepted the file";
        } catch (const HookInstaller::Error& error) {
            EXPECT_EQ(error.domain(), c.domain);
            EXPECT_EQ(error.code(), c.code);
            if (c.code == 2) {
                EXPECT_EQ(error.description(), QStringLiteral("~/.claude/settings.json isn't a JSON object"));
            }
        }
        // A refusal has to come before any writing: the bytes are the same and not even a backup
        // was made.
        EXPECT_EQ(readAll(settings()), c.content);
        EXPECT_TRUE(backups().isEmpty());
        // Uninstall treats the two kinds differently. In valid JSON that is no object there is
        // nothing of ours to remove, so it returns quietly; text it cannot parse might hold our
        // entries, so it throws.
        if (c.domain == QStringLiteral("Quillmere")) {
            EXPECT_NO_THROW(HookInstaller::uninstall());
        } else {
            EXPECT_THROW(HookInstaller::uninstall(), HookInstaller::Error);
        }
        EXPECT_EQ(readAll(settings()), c.content);
    }
}

TEST_F(HookInstallerTest, MissingHookFailsBeforeTouchingSettings)
{
    const HookInstaller missing(m_clock, m_home->file(QStringLiteral("nowhere")));
    try {
        missing.install();
        ADD_FAILURE() << "install went on without a hook";
    } catch (const HookInstaller::Error& error) {
        EXPECT_EQ(error.domain(), QStringLiteral("Quillmere"));
        EXPECT_EQ(error.code(), 1);
        EXPECT_EQ(error.description(), QStringLiteral("Hook script missing from app bundle"));
    }
    // The folder is made before the source turns out to be absent, and the settings come after the
    // script. A failure here therefore leaves no entries pointing to a hook that does not exist.
    EXPECT_TRUE(QFileInfo(m_home->file(QStringLiteral(".quillmere/bin"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(settings()));

    // At launch the failure is logged rather than dropped.
    Log log{nullptr};
    // Unlike install(), this reports the failure by its result and does not throw.
    EXPECT_FALSE(missing.refreshScript());
    // Polls for up to 5 s, so the line need not be in the log as soon as the call returns.
    EXPECT_TRUE(QTest::qWaitFor(
        [&log] {
            return log.lines().join('\n').contains(
                "Hook script could not be updated: Hook script missing from app bundle");
        },
        5000));
}

TEST_F(HookInstallerTest, ReinstallingReplacesTheHookInOneStep)
{
    QDir().mkpath(m_home->file(QStringLiteral(".quillmere/bin")));
    ASSERT_TRUE(writeAll(script(), "old"));
    // Differs from the 0755 expected below, so the check shows that the mode is set afresh and not
    // taken over from the old file.
    ASSERT_EQ(::chmod(QFile::encodeName(script()).constData(), 0700), 0);
    const QString keep = m_home->file(QStringLiteral("still-running"));
    // A second name for the same file on disk. Writing into the script in place would change the
    // text under both names, while renaming a new file over it leaves this one at "old".
    ASSERT_EQ(::link(QFile::encodeName(script()).constData(), QFile::encodeName(keep).constData()), 0);

    installer().installScript();
    EXPECT_EQ(readAll(script()), kFakeHook);
    EXPECT_EQ(mode(script()), 0755);
    // A process still running the old hook keeps its file: it was replaced, not rewritten.
    EXPECT_EQ(readAll(keep), "old");
    // Hidden files are listed too, so a temporary file left behind would show up.
    EXPECT_EQ(QDir(m_home->file(QStringLiteral(".quillmere/bin"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("quillmere-hook")});
}

TEST_F(HookInstallerTest, IsInstalledReadsTheTextOnly)
{
    QDir().mkpath(m_home->file(QStringLiteral(".claude")));
    // The name of the hook is enough, even in text that is not JSON, so isInstalled() needs no
    // parsing and cannot fail on a broken file.
    ASSERT_TRUE(writeAll(settings(), "not json at all, but quillmere-hook is named"));
    EXPECT_TRUE(HookInstaller::isInstalled());
    ASSERT_TRUE(writeAll(settings(), "{}"));
    EXPECT_FALSE(HookInstaller::isInstalled());
}

TEST_F(HookInstallerTest, KeepsEveryEntryItDoesNotOwnWhateverItsShape)
{
    QDir().mkpath(m_home->file(QStringLiteral(".claude")));
    const Json mine = {{"matcher", "Bash"}, {"hooks", Json::array({{{"type", "command"}, {"command", "mine"}}})}};
    // A string, a well-formed entry, a number, a null and a nested list: looking for our own
    // entries must cope with each of them without failing or dropping it.
    const Json theirs = Json::array({"echo hi", mine, 5, nullptr, Json::array({1})});
    ASSERT_TRUE(writeAll(settings(), QByteArray::fromStdString(Json{{"hooks", {{"PreToolUse", theirs}}}}.dump())));

    installer().install();
    Json list = settingsJson().at("hooks").at("PreToolUse");
    ASSERT_EQ(list.size(), theirs.size() + 1);
    // Everything but the last element must equal the old list, so our entry is added at the end
    // and the others keep their order.
    EXPECT_EQ(Json(std::vector<Json>(list.begin(), list.end() - 1)), theirs);
    EXPECT_EQ(ownEntries(list), 1);

    HookInstaller::uninstall();
    EXPECT_EQ(settingsJson().at("hooks").at("PreToolUse"), theirs);
}

TEST_F(HookInstallerTest, TwoInstallsInOneSecondKeepBothBackups)
{
    QDir().mkpath(m_home->file(QStringLiteral(".claude")));
    ASSERT_TRUE(writeAll(settings(), R"({"model":"opus"})"));
    // The clock is not advanced between the three installs, so they all ask for the same backup
    // name. The first gets the bare stamp, and the later ones count on from -2 instead of
    // overwriting it.
    installer().install();
    const QByteArray first = readAll(settings());
    installer().install();
    installer().install();
    EXPECT_EQ(backups(),
              (QStringList{QStringLiteral("settings.json.quillmere-backup-1800000000"),
                           QStringLiteral("settings.json.quillmere-backup-1800000000-2"),
                           QStringLiteral("settings.json.quillmere-backup-1800000000-3")}));
    EXPECT_EQ(readAll(m_home->file(QStringLiteral(".claude/settings.json.quillmere-backup-1800000000"))),
              R"({"model":"opus"})");
    // The second backup holds what the first install wrote, which shows that each was taken just
    // before its own install.
    EXPECT_EQ(readAll(m_home->file(QStringLiteral(".claude/settings.json.quillmere-backup-1800000000-2"))), first);
}

TEST_F(HookInstallerTest, ADeeplyNestedFileIsRefusedNotRewritten)
{
    QDir().mkpath(m_home->file(QStringLiteral(".claude")));
    // Valid JSON with a usable "hooks" object, so depth is the one reason to refuse it: 100000
    // lists inside the outer object.
    QByteArray deep = "{\"hooks\":{},\"x\":";
    for (int i = 0; i < 100000; ++i)
        deep += "[";
    deep += QByteArray(100000, ']') + "}";
    ASSERT_TRUE(writeAll(settings(), deep));
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(installer().install(), HookInstaller::Error);
    EXPECT_THROW(HookInstaller::uninstall(), HookInstaller::Error);
    // Covers both calls together, so the refusal has to come quickly as well.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(readAll(settings()), deep);
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(HookInstallerTest, UninstallOnAFullDiskKeepsTheFileAndReportsIt)
{
    installer().install();
    const QByteArray before = readAll(settings());
    // Puts another key in front by dropping the old opening brace. Without it, uninstalling would
    // leave just {}, which is 2 bytes and could fit under the limit of 8; {"model":"opus"} takes
    // at least 16, so the write has to fail.
    ASSERT_TRUE(writeAll(settings(), "{\"model\":\"opus\",\n" + before.mid(1)));
    const QByteArray installed = readAll(settings());

    // A child whose files may not grow past 8 bytes: the smaller new file still cannot be
    // written (EFBIG), as on a full disk.
    QProcess probe;
    // Done in a process of its own so that the limit on file size does not apply to the test
    // program.
    probe.start(QStringLiteral(FILE_WRITE_PROBE), {QStringLiteral("8"), QStringLiteral("uninstall")});
    ASSERT_TRUE(probe.waitForFinished(10000));
    EXPECT_EQ(probe.exitCode(), 1) << "the failure reaches the caller";
    EXPECT_EQ(readAll(settings()), installed);
    const QString said = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(said.contains(QStringLiteral("Cannot write ") + settings())) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Removed Quillmere hooks"))) << said.toStdString();
    // Neither a half-written temporary file nor a backup may remain beside the untouched settings.
    EXPECT_EQ(QDir(m_home->file(QStringLiteral(".claude"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("settings.json")});
}

} // namespace
