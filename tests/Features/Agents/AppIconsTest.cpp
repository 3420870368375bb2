/*
 * Checks how names of agents and terminal hosts become an installed app's identifier and icon, and
 * how those icons reach QML. Each test installs entries with plainly coloured icons through
 * XdgFixture, builds AppIcons on xdg.install() and then asks by name. The colour of one pixel
 * tells which entry supplied an icon. Apps must be in place before the first question about them,
 * because an AppIcons object keeps its answers, misses included.
 */
#include "Features/Agents/AppIcons.h"

#include "ViewHarness.h"
#include "XdgFixture.h"

#include <gtest/gtest.h>

namespace {
// A missing icon gives an invalid QColor, which equals the {} in the host table below and no real
// colour. Pixel (8, 8) lies in the middle of the 16-pixel picture, away from its edges.
QColor colourOf(const std::optional<QIcon>& icon)
{
    return icon ? icon->pixmap(16).toImage().pixelColor(8, 8) : QColor();
}
} // namespace

TEST(AppIcons, AgentNamesPickTheFirstMatchingRowAndItsFirstInstalledApp)
{
    XdgFixture xdg;
    xdg.installApp("com.anthropic.claudefordesktop", Qt::red);
    xdg.installApp("com.openai.chat", Qt::green);
    xdg.installApp("com.openai.codex", Qt::blue);
    xdg.installApp("com.mistral.lechat", Qt::yellow);
    xdg.installApp("com.microsoft.VSCode", Qt::cyan);
    AppIcons icons(xdg.install());

    struct Case {
        const char* name;
        std::optional<QString> bundleID;
    };
    // Row order beats the order of words in the name: "GPT codex" contains codex but gives
    // com.openai.chat, while "codex-cli" reaches com.openai.codex. Letter case does not matter, as
    // "MISTRAL vibe" shows.
    const Case cases[] = {
        {"Claude Code", "com.anthropic.claudefordesktop"},
        {"OpenAI Codex", "com.openai.chat"},
        {"codex-cli", "com.openai.codex"},
        {"GPT codex", "com.openai.chat"},
        {"Le Chat", "com.mistral.lechat"},
        {"MISTRAL vibe", "com.mistral.lechat"},
        {"GitHub Copilot", "com.microsoft.VSCode"},
        {"Cursor Agent", std::nullopt},
        {"aider", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(icons.agentBundleID(c.name), c.bundleID) << c.name;
    EXPECT_EQ(colourOf(icons.agent("Claude Code")), QColor(Qt::red));
    EXPECT_EQ(colourOf(icons.agent("codex")), QColor(Qt::blue));
    EXPECT_FALSE(icons.agent("aider"));
}

TEST(AppIcons, HostsAreTableKeysOrIdentifiers)
{
    XdgFixture xdg;
    xdg.installApp("org.gnome.Terminal", Qt::red);
    xdg.installApp("com.visualstudio.code", Qt::green);
    xdg.installApp("com.mitchellh.ghostty", Qt::blue);
    xdg.installApp("org.kde.konsole", Qt::yellow);
    AppIcons icons(xdg.install());

    struct Case {
        std::optional<QString> host;
        std::optional<QString> bundleID;
        QColor colour;
    };
    // The identifier and the icon can come from different names. "Apple_Terminal" answers
    // com.apple.Terminal, yet its red icon belongs to org.gnome.Terminal, the entry installed
    // here; likewise vscode is drawn from com.visualstudio.code. An absent host and an empty one
    // both give neither.
    const Case cases[] = {
        {QStringLiteral("Apple_Terminal"), QStringLiteral("com.apple.Terminal"), Qt::red},
        {QStringLiteral("com.apple.Terminal"), QStringLiteral("com.apple.Terminal"), Qt::red},
        {QStringLiteral("vscode"), QStringLiteral("com.microsoft.VSCode"), Qt::green},
        {QStringLiteral("ghostty"), QStringLiteral("com.mitchellh.ghostty"), Qt::blue},
        {QStringLiteral("org.kde.konsole"), QStringLiteral("org.kde.konsole"), Qt::yellow},
        {QStringLiteral("iterm.app"), std::nullopt, {}},
        {QStringLiteral("iTerm.app"), std::nullopt, {}},
        {QStringLiteral("zed"), std::nullopt, {}},
        {QString(), std::nullopt, {}},
        {std::nullopt, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const QString label = c.host.value_or("(none)");
        EXPECT_EQ(icons.hostBundleID(c.host), c.bundleID) << label.toStdString();
        EXPECT_EQ(colourOf(icons.host(c.host)), c.colour) << label.toStdString();
    }
}

TEST(AppIcons, EveryAnswerIsKeptUntilTheSourceChanges)
{
    XdgFixture xdg;
    xdg.installApp("dev.zed.Zed", Qt::red);
    xdg.writeEntry(xdg.systemDir(), "org.example.NoIcon", "Name=Bare");
    AppIcons icons(xdg.install());

    // These first questions fix the answers, the two misses as well as the hit; the checks after
    // the install and the removal depend on them.
    EXPECT_FALSE(icons.icon("com.cline.bot"));
    EXPECT_FALSE(icons.icon("org.example.NoIcon"));
    EXPECT_EQ(colourOf(icons.icon("dev.zed.Zed")), QColor(Qt::red));

    // Installed or removed after the first question: the first answer stands.
    xdg.installApp("com.cline.bot", Qt::green);
    QFile::remove(xdg.systemDir() + "/dev.zed.Zed.desktop");
    EXPECT_FALSE(icons.icon("com.cline.bot"));
    EXPECT_EQ(colourOf(icons.icon("dev.zed.Zed")), QColor(Qt::red));

    // A new source (a new lookup of the folders) answers afresh.
    AppIcons fresh(xdg.install());
    EXPECT_EQ(colourOf(fresh.icon("com.cline.bot")), QColor(Qt::green));
    EXPECT_FALSE(fresh.icon("dev.zed.Zed"));
}

TEST(AppIcons, ViewsGetImageUrlsThatDrawTheIcon)
{
    XdgFixture xdg;
    xdg.installApp("com.anthropic.claudefordesktop", Qt::red);
    xdg.installApp("com.mitchellh.ghostty", Qt::blue);
    AppIcons icons(xdg.install());

    Testing::ViewHarness view({80, 40});
    // This comes before load, because the bindings below call AppIconSources while the item is
    // being created.
    view.provide(icons);
    QQuickItem* root = view.load(R"(
        Item {
            width: 80; height: 40
            readonly property string agentIcon: AppIconSources.agent("Claude Code")
            readonly property string hostIcon: AppIconSources.host("ghostty")
            readonly property string unknownAgent: AppIconSources.agent("aider")
            readonly property string noHost: AppIconSources.host("")
            Image { x: 0; width: 32; height: 32; source: parent.agentIcon; sourceSize: Qt.size(32, 32) }
            Image { x: 40; width: 32; height: 32; source: parent.hostIcon; sourceSize: Qt.size(32, 32) }
        })");
    ASSERT_TRUE(root) << view.errors().toStdString();
    EXPECT_EQ(root->property("agentIcon").toString(), "image://appicons/com.anthropic.claudefordesktop");
    EXPECT_EQ(root->property("unknownAgent").toString(), "");
    EXPECT_EQ(root->property("noHost").toString(), "");
    const QImage image = view.grab("app-icons");
    // The images are 32 pixels square: (16, 16) is the centre of the first, 56 = 40 + 16 that of
    // the second, and (16, 36) lies below the first, on the black background.
    EXPECT_EQ(image.pixelColor(16, 16), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(56, 16), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(16, 36), QColor(Qt::black));
}
