/*
 * Exercises the reading of desktop entries from XDG folders: parsing an entry, finding it by ID,
 * loading its icon, splitting its command and choosing an app by MIME type or category. The
 * fixture supplies user and system folders, and the tests check which of them wins. The user's
 * choice is asked first, and an app whose TryExec program is missing is passed over when one is
 * chosen. Where files or variables change within a test, a new XdgDesktopEntries is made, so no
 * answer rests on an earlier reading.
 */
#include "Platform/DesktopEntries.h"

#include "XdgFixture.h"

#include <gtest/gtest.h>

using Platform::XdgDesktopEntries;

TEST(DesktopEntries, ParseIconReadsOnlyVisibleApplicationEntries)
{
    struct Case {
        const char* text;
        std::optional<QString> icon;
    };
    // The two empty results differ: nullopt means no visible application entry, an empty string a
    // valid entry without an icon. In the second case Icon[de] is passed over, blanks around = are
    // dropped and the escape \s becomes a space. Keys of a later group, such as a Desktop Action,
    // do not replace those of the main one.
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nName=Term\nIcon=utilities-terminal\n",
         QStringLiteral("utilities-terminal")},
        {"# comment\n[Desktop Entry]\nIcon[de]=other\nType = Application\nIcon = /opt/a\\sb.png\n",
         QStringLiteral("/opt/a b.png")},
        {"[Desktop Entry]\nType=Application\nName=No icon\n", QString()},
        {"[Desktop Entry]\nType=Application\nIcon=x\n[Desktop Action new]\nIcon=y\n", QStringLiteral("x")},
        {"[Desktop Entry]\nType=Application\nIcon=x\nHidden=true\n", std::nullopt},
        {"[Desktop Entry]\nType=Link\nIcon=x\n", std::nullopt},
        {"[Other]\nType=Application\nIcon=x\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XdgDesktopEntries::parseIcon(c.text), c.icon) << c.text;
}

TEST(DesktopEntries, DataDirsFollowTheEnvironment)
{
    EnvGuard home("HOME", "/home/someone");
    {
        // With null values for both variables the defaults apply, the first of them built from
        // HOME. The braces end these guards before the same variables are set again.
        EnvGuard dataHome("XDG_DATA_HOME", QByteArray());
        EnvGuard dataDirs("XDG_DATA_DIRS", QByteArray());
        EXPECT_EQ(XdgDesktopEntries().dataDirs(),
                  QStringList({"/home/someone/.local/share", "/usr/local/share", "/usr/share"}));
    }
    EnvGuard dataHome("XDG_DATA_HOME", "/data/home");
    // Of the four parts, the relative one is dropped, /b/ loses its last slash and the second /a
    // is a duplicate, which leaves /a and /b behind the user's folder.
    EnvGuard dataDirs("XDG_DATA_DIRS", "/a:relative:/b/:/a");
    EXPECT_EQ(XdgDesktopEntries().dataDirs(), QStringList({"/data/home", "/a", "/b"}));
}

TEST(DesktopEntries, UserEntriesComeFirstAndHiddenOnesHideTheSystemsOwn)
{
    XdgFixture xdg;
    const QString systemIcon = xdg.writeIcon("sys.png", Qt::red);
    const QString userIcon = xdg.writeIcon("user.png", Qt::blue);
    xdg.writeEntry(xdg.systemDir(), "org.example.Both", "Icon=" + systemIcon);
    xdg.writeEntry(xdg.homeDir(), "org.example.Both", "Icon=" + userIcon);
    xdg.writeEntry(xdg.systemDir(), "org.example.System", "Icon=" + systemIcon);
    xdg.writeEntry(xdg.systemDir(), "org.example.Deleted", "Icon=" + systemIcon);
    // A hidden user entry ends the search instead of letting it go on to the system's visible one,
    // so a user can remove an app without touching system files.
    xdg.writeEntry(xdg.homeDir(), "org.example.Deleted", "Icon=" + userIcon + "\nHidden=true");
    xdg.writeFile(xdg.systemDir() + "/escape.desktop", "[Desktop Entry]\nType=Application\nIcon=x\n");

    XdgDesktopEntries entries;
    EXPECT_EQ(entries.find("org.example.Both")->icon, userIcon);
    EXPECT_EQ(entries.find("org.example.System")->icon, systemIcon);
    EXPECT_FALSE(entries.find("org.example.Deleted"));
    EXPECT_FALSE(entries.find("org.example.Missing"));
    EXPECT_FALSE(entries.find("../escape"));
    EXPECT_FALSE(entries.find("applications/../escape"));
    EXPECT_FALSE(entries.find(""));
}

TEST(DesktopEntries, IconsComeFromPathsAndIconFolders)
{
    XdgFixture xdg;
    const QString absolute = xdg.writeIcon("abs.png", Qt::green);
    xdg.writeIcon("data-sys/icons/hicolor/48x48/apps/quillmere-test-themed.png", Qt::yellow);
    xdg.writeIcon("data-sys/pixmaps/quillmere-test-legacy.png", Qt::cyan);

    XdgDesktopEntries entries;
    const auto colourOf = [&](const QString& icon) {
        // Only the icon field is filled in, so the result depends on that text alone: an absolute
        // path is read directly, a bare name is looked up in the icon folders.
        const QIcon found = entries.icon({QString(), icon, QString()});
        return found.isNull() ? QColor() : found.pixmap(16).toImage().pixelColor(8, 8);
    };
    EXPECT_EQ(colourOf(absolute), QColor(Qt::green));
    EXPECT_EQ(colourOf("quillmere-test-themed"), QColor(Qt::yellow));
    EXPECT_EQ(colourOf("quillmere-test-legacy"), QColor(Qt::cyan));
    EXPECT_FALSE(colourOf(xdg.root() + "/missing.png").isValid());
    EXPECT_FALSE(colourOf("quillmere-test-nowhere").isValid());
    EXPECT_FALSE(colourOf("").isValid());
}

TEST(DesktopEntries, CommandLineUndoesQuotingAndDropsFieldCodes)
{
    struct Case {
        const char* exec;
        QStringList command;
    };
    // An argument that is only a field code disappears, yet a quoted empty string stays, so cal ""
    // %f gives two words. A code inside a longer argument leaves the rest: --name=%c becomes
    // --name=, and %% gives one percent sign. An unclosed quote or a lone % at the end makes the
    // whole result empty rather than partial.
    const Case cases[] = {
        {"gnome-calendar", {"gnome-calendar"}},
        {"gnome-calendar %U", {"gnome-calendar"}},
        {"evolution  --component=calendar\t%u", {"evolution", "--component=calendar"}},
        {R"("/opt/My Calendar/bin/cal" --new %F)", {"/opt/My Calendar/bin/cal", "--new"}},
        {R"(cal "say \"hi\" \\ \$HOME \`x\`")", {"cal", R"(say "hi" \ $HOME `x`)"}},
        {"cal --name=%c -x%%y %i %k", {"cal", "--name=", "-x%y"}},
        {R"(cal "" %f)", {"cal", ""}},
        {R"(cal "unterminated)", {}},
        {"cal %", {}},
        {"%U", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::DesktopEntries::commandLine(QString::fromUtf8(c.exec)), c.command) << c.exec;
}

TEST(DesktopEntries, DefaultHandlerFollowsTheMimeAppsFilesInOrder)
{
    XdgFixture xdg;
    xdg.writeEntry(xdg.systemDir(), "org.example.Agenda", "Exec=agenda %U");
    xdg.writeEntry(xdg.systemDir(), "org.example.Planner", "Exec=planner");
    xdg.writeEntry(xdg.systemDir(), "org.example.Desk", "Exec=desk");
    xdg.writeEntry(xdg.systemDir(), "org.example.Gone", "Exec=gone\nTryExec=/nonexistent/gone");
    // Every file written here lists Desk under Added Associations, so a reader that took that
    // group for defaults would answer desk and fail the checks below.
    const auto defaults = [&](const QString& path, const QByteArray& lines) {
        xdg.writeFile(path,
                      "[Added Associations]\ntext/calendar=org.example.Desk.desktop;\n"
                      "[Default Applications]\n"
                          + lines);
    };
    const QString systemList = xdg.systemDir() + "/mimeapps.list";
    defaults(systemList, "text/calendar=org.example.Agenda.desktop;\n");
    {
        XdgDesktopEntries entries;
        EXPECT_EQ(entries.defaultFor("text/calendar")->exec, "agenda %U");
        EXPECT_EQ(entries.defaultFor("TEXT/Calendar")->exec, "agenda %U");
        EXPECT_FALSE(entries.defaultFor("text/plain"));
    }
    // The user's choice comes first; one that is missing or cannot run passes the choice on.
    defaults(xdg.configHome() + "/mimeapps.list",
             "text/plain=org.example.Desk.desktop\ntext/calendar=org.example.Missing.desktop;org.example.Gone.desktop;"
             "org.example.Planner.desktop;\n");
    // Missing has no entry and Gone needs a program that does not exist, so the third choice is
    // taken.
    EXPECT_EQ(XdgDesktopEntries().defaultFor("text/calendar")->exec, "planner");
    defaults(xdg.configHome() + "/mimeapps.list", "text/calendar=org.example.Missing.desktop\n");
    EXPECT_EQ(XdgDesktopEntries().defaultFor("text/calendar")->exec, "agenda %U");
    // The desktop's own file comes before the common one.
    defaults(xdg.configSystem() + "/example-mimeapps.list", "text/calendar=org.example.Desk.desktop\n");
    // The file for the example desktop is passed over until XDG_CURRENT_DESKTOP names it; the
    // capital in "Example" does not prevent the match.
    EXPECT_EQ(XdgDesktopEntries().defaultFor("text/calendar")->exec, "agenda %U");
    EnvGuard desktop("XDG_CURRENT_DESKTOP", "Example:Other");
    EXPECT_EQ(XdgDesktopEntries().defaultFor("text/calendar")->exec, "desk");
}

TEST(DesktopEntries, FirstInCategoryTakesTheMostImportantFolderAndSkipsHiddenEntries)
{
    XdgFixture xdg;
    xdg.writeEntry(xdg.systemDir(), "a.office", "Exec=office\nCategories=Office;");
    xdg.writeEntry(xdg.systemDir(), "b.broken", "Exec=broken\nCategories=Office;Calendar;\nTryExec=/nonexistent/x");
    xdg.writeEntry(xdg.systemDir(), "c.agenda", "Exec=agenda\nCategories=GNOME;Calendar;");
    xdg.writeEntry(xdg.systemDir(), "d.planner", "Exec=planner\nCategories=Calendar");
    // a.office lacks the category and b.broken cannot run, so c.agenda comes first, ahead of
    // d.planner.
    EXPECT_EQ(XdgDesktopEntries().firstInCategory("Calendar")->exec, "agenda");
    EXPECT_FALSE(XdgDesktopEntries().firstInCategory("Game"));

    xdg.writeEntry(xdg.homeDir(), "c.agenda", "Exec=agenda\nCategories=Calendar;\nHidden=true");
    EXPECT_EQ(XdgDesktopEntries().firstInCategory("Calendar")->exec, "planner");
    // z.mine sorts after the system's IDs, so its win shows that the folder counts before the
    // name.
    xdg.writeEntry(xdg.homeDir(), "z.mine", "Exec=mine\nCategories=Calendar;");
    EXPECT_EQ(XdgDesktopEntries().firstInCategory("Calendar")->exec, "mine");
}
