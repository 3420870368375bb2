/*
 * Checks how desktop entries are parsed, where they are searched for and how their icons are
 * loaded. The first two tests need no files: one parses text directly, the other sets environment
 * variables. The last two build a folder tree with XdgFixture and only then create
 * XdgDesktopEntries, so the files are in place before the lookup starts.
 */
#include "Platform/DesktopEntries.h"

#include "XdgFixture.h"

#include <gtest/gtest.h>

using Platform::XdgDesktopEntries;

TEST(DesktopEntries, ParseIconReadsOnlyVisibleApplicationEntries)
{
    struct Case {
        const char* text;
        // No value means the entry is not used at all, while an empty string means a usable entry
        // that names no icon.
        std::optional<QString> icon;
    };
    // Spaces around the equals sign are dropped, the localized Icon[de] is passed over, and the
    // escape \s becomes a space. An Icon in a later group does not replace the one from the main
    // group.
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nName=Term\nIcon=utilities-terminal\n", QStringLiteral("utilities-terminal")},
        {"# comment\n[Desktop Entry]\nIcon[de]=other\nType = Application\nIcon = /opt/a\\sb.png\n", QStringLiteral("/opt/a b.png")},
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
        // The inner block ends these two guards before the same variables are set again below.
        EnvGuard dataHome("XDG_DATA_HOME", QByteArray());
        EnvGuard dataDirs("XDG_DATA_DIRS", QByteArray());
        EXPECT_EQ(XdgDesktopEntries().dataDirs(),
                  QStringList({"/home/someone/.local/share", "/usr/local/share", "/usr/share"}));
    }
    EnvGuard dataHome("XDG_DATA_HOME", "/data/home");
    // Of the four parts, the relative one is dropped, /b/ loses its slash and the second /a is
    // left out, which leaves /a and /b in their given order.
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
    // The user's hidden entry has to end the search, otherwise the system entry of the same id
    // would still be found.
    xdg.writeEntry(xdg.homeDir(), "org.example.Deleted", "Icon=" + userIcon + "\nHidden=true");
    // This file exists outside the applications folder, so the two ids with dots below fail
    // because of the id and not for want of a file.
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
    // Samples the middle of a 16 pixel picture. A null icon gives an invalid colour, which is how
    // the last three checks recognise that nothing was found.
    const auto colourOf = [&](const QString& icon) {
        const QIcon found = entries.icon({QString(), icon});
        return found.isNull() ? QColor() : found.pixmap(16).toImage().pixelColor(8, 8);
    };
    EXPECT_EQ(colourOf(absolute), QColor(Qt::green));
    EXPECT_EQ(colourOf("quillmere-test-themed"), QColor(Qt::yellow));
    EXPECT_EQ(colourOf("quillmere-test-legacy"), QColor(Qt::cyan));
    EXPECT_FALSE(colourOf(xdg.root() + "/missing.png").isValid());
    EXPECT_FALSE(colourOf("quillmere-test-nowhere").isValid());
    EXPECT_FALSE(colourOf("").isValid());
}
