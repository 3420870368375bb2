/*
 * Finds the icon of the application behind an agent's or a terminal's name. A name is first turned
 * into a bundle identifier through the tables here, and the identifier is then looked up among the
 * installed desktop entries, directly or by its Linux desktop ids. An identifier is handed out
 * only when an icon was found for it. All lookups pass through icon(), whose cache spares the
 * repeated searches this causes.
 */
#include "Features/Agents/AppIcons.h"

#include "Platform/DesktopEntries.h"

#include <QHash>

#include <algorithm>

namespace {

// Keywords must be in lower case, as agentBundleID() lowers the name and then looks for them
// anywhere in it. Identifiers stand in order of preference.
constexpr const char* kClaudeKeys[] = {"claude"};
constexpr const char* kClaudeIDs[] = {"com.anthropic.claudefordesktop"};
constexpr const char* kChatKeys[] = {"chatgpt", "openai", "gpt"};
constexpr const char* kChatIDs[] = {"com.openai.chat", "com.openai.codex"};
constexpr const char* kCodexKeys[] = {"codex"};
constexpr const char* kCodexIDs[] = {"com.openai.codex", "com.openai.chat"};
constexpr const char* kPerplexityKeys[] = {"perplexity"};
constexpr const char* kPerplexityIDs[] = {"ai.perplexity.mac", "ai.perplexity.Perplexity"};
constexpr const char* kCursorKeys[] = {"cursor"};
constexpr const char* kCursorIDs[] = {"com.todesktop.230313mzl4w4u92"};
constexpr const char* kGeminiKeys[] = {"gemini"};
constexpr const char* kGeminiIDs[] = {"com.google.GeminiMacOS", "com.google.Chrome"};
constexpr const char* kCopilotKeys[] = {"copilot"};
constexpr const char* kCopilotIDs[] = {"com.microsoft.copilot", "com.microsoft.VSCode"};
constexpr const char* kWindsurfKeys[] = {"windsurf"};
constexpr const char* kWindsurfIDs[] = {"com.exafunction.windsurf"};
constexpr const char* kClineKeys[] = {"cline"};
constexpr const char* kClineIDs[] = {"com.cline.bot"};
constexpr const char* kMistralKeys[] = {"mistral", "le chat"};
constexpr const char* kMistralIDs[] = {"com.mistral.lechat"};

// The order of rows matters, since the first row with a matching keyword decides. "OpenAI Codex"
// meets "openai" in the second row, so the chat application is tried before the Codex one.
constexpr AppIcons::AgentRow kAgentRows[] = {
    {kClaudeKeys, kClaudeIDs},         {kChatKeys, kChatIDs},         {kCodexKeys, kCodexIDs},
    {kPerplexityKeys, kPerplexityIDs}, {kCursorKeys, kCursorIDs},     {kGeminiKeys, kGeminiIDs},
    {kCopilotKeys, kCopilotIDs},       {kWindsurfKeys, kWindsurfIDs}, {kClineKeys, kClineIDs},
    {kMistralKeys, kMistralIDs},
};

// Keys are what these programs put in TERM_PROGRAM.
constexpr AppIcons::HostRow kHostRows[] = {
    {"Apple_Terminal", "com.apple.Terminal"}, {"iTerm.app", "com.googlecode.iterm2"},
    {"vscode", "com.microsoft.VSCode"},       {"ghostty", "com.mitchellh.ghostty"},
    {"WarpTerminal", "dev.warp.Warp-Stable"}, {"zed", "dev.zed.Zed"},
};

// Linux has no bundle identifiers; these are the desktop ids under which the same
// applications (or, for the system terminal, the desktop's own) are usually installed.
// Identifiers that are already Linux desktop ids (com.mitchellh.ghostty, dev.zed.Zed,
// com.google.Chrome as a Flatpak) are found without a row.
constexpr const char* kClaudeDesktop[] = {"claude-desktop", "claude"};
constexpr const char* kCursorDesktop[] = {"cursor", "co.anysphere.cursor"};
constexpr const char* kChromeDesktop[] = {"google-chrome", "google-chrome-stable"};
constexpr const char* kVSCodeDesktop[] = {"code", "com.visualstudio.code", "code-oss", "code_code"};
constexpr const char* kWindsurfDesktop[] = {"windsurf"};
constexpr const char* kTerminalDesktop[] = {"org.gnome.Terminal", "org.gnome.Console", "org.kde.konsole",
                                            "xfce4-terminal", "debian-x-terminal-emulator"};
constexpr const char* kWarpDesktop[] = {"dev.warp.Warp", "warp-terminal"};
constexpr const char* kZedDesktop[] = {"zed"};
constexpr const char* kGhosttyDesktop[] = {"ghostty"};

// Ties a bundle identifier to the desktop ids to try for it, in order.
struct DesktopRow {
    const char* bundleID;
    std::span<const char* const> desktopIds;
};

constexpr DesktopRow kDesktopRows[] = {
    {"com.anthropic.claudefordesktop", kClaudeDesktop},
    {"com.todesktop.230313mzl4w4u92", kCursorDesktop},
    {"com.google.Chrome", kChromeDesktop},
    {"com.microsoft.VSCode", kVSCodeDesktop},
    {"com.exafunction.windsurf", kWindsurfDesktop},
    {"com.apple.Terminal", kTerminalDesktop},
    {"dev.warp.Warp-Stable", kWarpDesktop},
    {"dev.zed.Zed", kZedDesktop},
    {"com.mitchellh.ghostty", kGhosttyDesktop},
};

} // namespace

AppIcons::AppIcons(const Platform::DesktopEntries& entries, QObject* parent) : QObject(parent), m_entries(entries)
{
}

std::optional<QIcon> AppIcons::lookUp(const QString& bundleID) const
{
    const Platform::DesktopEntries& entries = m_entries;
    // The identifier itself goes first, which is how those that are already desktop ids are found.
    // For com.microsoft.VSCode the list goes on with code, com.visualstudio.code, code-oss and
    // code_code.
    QStringList candidates{bundleID};
    for (const char* id : AppIcons::desktopIds(bundleID))
        candidates << QString::fromLatin1(id);
    for (const QString& id : candidates) {
        if (const auto entry = entries.find(id)) {
            // An installed application without an icon gives none; the others are not tried,
            // as only one application answers to an identifier.
            const QIcon icon = entries.icon(*entry);
            if (icon.isNull())
                return std::nullopt;
            return icon;
        }
    }
    return std::nullopt;
}

std::span<const AppIcons::AgentRow> AppIcons::agentTable()
{
    return kAgentRows;
}

std::span<const AppIcons::HostRow> AppIcons::hostTable()
{
    return kHostRows;
}

std::span<const char* const> AppIcons::desktopIds(const QString& bundleID)
{
    for (const DesktopRow& row : kDesktopRows) {
        if (bundleID == QLatin1String(row.bundleID))
            return row.desktopIds;
    }
    // An identifier without a row is no error; lookUp() then tries just the identifier.
    return {};
}

std::optional<QIcon> AppIcons::icon(const QString& bundleID)
{
    const auto found = m_icons.constFind(bundleID);
    // The cached value may itself be empty: misses are kept like hits, so an identifier without an
    // icon does not cost a new search at each call.
    if (found != m_icons.constEnd())
        return *found;
    std::optional<QIcon> result = lookUp(bundleID);
    m_icons.insert(bundleID, result);
    return result;
}

std::optional<QString> AppIcons::agentBundleID(const QString& name)
{
    const QString lower = name.toLower();
    for (const AgentRow& row : kAgentRows) {
        const bool matches = std::any_of(row.keywords.begin(), row.keywords.end(),
                                         [&](const char* keyword) { return lower.contains(QLatin1String(keyword)); });
        if (!matches)
            continue;
        // For "Gemini CLI" com.google.GeminiMacOS is tried first; if that has no icon,
        // com.google.Chrome follows, which lookUp() also seeks as google-chrome.
        for (const char* id : row.bundleIDs) {
            const QString bundleID = QString::fromLatin1(id);
            if (icon(bundleID))
                return bundleID;
        }
        // Later rows are not tried once a keyword has matched, so an agent never gets the icon of
        // a row further down that also fits its name.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QIcon> AppIcons::agent(const QString& name)
{
    if (const auto bundleID = agentBundleID(name))
        return icon(*bundleID);
    return std::nullopt;
}

std::optional<QString> AppIcons::hostBundleID(const std::optional<QString>& name)
{
    if (!name || name->isEmpty())
        return std::nullopt;
    // A name without a row stands as its own identifier, so a host that reports a desktop id, such
    // as org.kde.konsole, can still be found. Unlike agent keywords, host names must match a row
    // exactly, case included.
    QString bundleID = *name;
    for (const HostRow& row : kHostRows) {
        if (*name == QLatin1String(row.host)) {
            bundleID = QString::fromLatin1(row.bundleID);
            break;
        }
    }
    // Gives nothing when no icon was found, so the caller can choose its fallback instead of
    // pointing at an empty picture.
    if (!icon(bundleID))
        return std::nullopt;
    return bundleID;
}

std::optional<QIcon> AppIcons::host(const std::optional<QString>& name)
{
    if (const auto bundleID = hostBundleID(name))
        return icon(*bundleID);
    return std::nullopt;
}
