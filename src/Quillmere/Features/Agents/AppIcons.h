#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>

#include <optional>
#include <span>

namespace Platform {
class DesktopEntries;
}

/// Application icons of coding agents and of the terminals or editors they run in. Names
/// map to macOS bundle identifiers through two fixed tables; an identifier is resolved
/// through the XDG desktop entries: <identifier>.desktop first, then the Linux desktop ids
/// that usually stand for it. Every answer, an absence included, is kept for the life of
/// the object. The Shell makes one; views reach it through AppIconSources. GUI thread only.
class AppIcons final : public QObject {
    Q_OBJECT

public:
    explicit AppIcons(const Platform::DesktopEntries& entries, QObject* parent = nullptr);

    /// One row of the agent keyword table: lower-case keywords, identifiers most preferred first.
    struct AgentRow {
        std::span<const char* const> keywords;
        std::span<const char* const> bundleIDs;
    };
    struct HostRow {
        const char* host;
        const char* bundleID;
    };

    static std::span<const AgentRow> agentTable();
    static std::span<const HostRow> hostTable();
    /// The Linux desktop ids tried for a macOS bundle identifier after the identifier itself.
    static std::span<const char* const> desktopIds(const QString& bundleID);

    /// The cached icon of the installed application with that bundle identifier.
    std::optional<QIcon> icon(const QString& bundleID);
    /// The icon of the agent's application, from its name as the hook reports it.
    std::optional<QIcon> agent(const QString& name);
    /// The icon of the terminal or editor, from the host name the hook reports.
    std::optional<QIcon> host(const std::optional<QString>& name);

    /// The bundle identifier whose icon agent() gives, or none.
    std::optional<QString> agentBundleID(const QString& name);
    /// The bundle identifier whose icon host() gives, or none.
    std::optional<QString> hostBundleID(const std::optional<QString>& name);

private:
    std::optional<QIcon> lookUp(const QString& bundleID) const;

    const Platform::DesktopEntries& m_entries;
    QHash<QString, std::optional<QIcon>> m_icons;
};
