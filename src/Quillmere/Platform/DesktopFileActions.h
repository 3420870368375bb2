#pragma once

#include "Platform/FileActions.h"

#include <QDBusConnection>

#include <functional>

namespace Platform {

/// Files opened through the desktop (QDesktopServices: its default application for the
/// file's type) and shown through the file manager's org.freedesktop.FileManager1.ShowItems
/// on the session bus, or by opening the file's folder when no file manager answers there.
class DesktopFileActions final : public FileActions {
    Q_OBJECT

public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    /// `bus`: where the file manager is asked; `openUrl`: hands a URL to the desktop (empty
    /// for QDesktopServices::openUrl).
    explicit DesktopFileActions(QDBusConnection bus = QDBusConnection::sessionBus(), UrlOpener openUrl = {},
                                QObject* parent = nullptr);

    bool open(const QUrl& url) override;
    bool reveal(const QUrl& url) override;

signals:
    /// A reveal was handled: by the file manager, or by opening the folder.
    void revealed(const QUrl& url, bool byFileManager);

private:
    bool openFolder(const QUrl& url);

    QDBusConnection m_bus;
    UrlOpener m_openUrl;
};

} // namespace Platform
