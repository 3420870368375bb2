/*
 * Hands local files to the desktop, to be opened or shown in their folder. Both requests first
 * turn the URL into a path that exists, and stop with false when there is none. Opening reports
 * the opener's own answer. Showing asks the file manager over D-Bus and returns true before any
 * reply, so the real result arrives through the revealed signal. Without a bus, or when the call
 * fails, the folder is opened through the same opener instead.
 */
#include "Platform/DesktopFileActions.h"

#include "Platform/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

namespace Platform {

namespace {

// Serves as both the bus name and the interface name of the call.
const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");

// The file at `url` when it can be acted on; otherwise says why, once, and gives nothing.
QString usablePath(const QUrl& url, const QString& action)
{
    if (!url.isLocalFile()) {
        Log::info(QStringLiteral("Cannot %1 %2 because it is not a file on this computer")
                      .arg(action, url.toDisplayString()));
        return {};
    }
    const QString path = url.toLocalFile();
    if (!QFileInfo::exists(path)) {
        Log::info(QStringLiteral("Cannot %1 %2 because it no longer exists").arg(action, Log::escaped(path)));
        return {};
    }
    return path;
}

} // namespace

DesktopFileActions::DesktopFileActions(QDBusConnection bus, UrlOpener openUrl, QObject* parent)
    : FileActions(parent), m_bus(std::move(bus)), m_openUrl(std::move(openUrl))
{
    // After this the opener is never empty, so it is called below without a check.
    if (!m_openUrl)
        m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool DesktopFileActions::open(const QUrl& url)
{
    const QString path = usablePath(url, QStringLiteral("open"));
    if (path.isEmpty())
        return false;
    if (m_openUrl(QUrl::fromLocalFile(path)))
        return true;
    Log::info(QStringLiteral("Cannot open %1 because no application takes it").arg(Log::escaped(path)));
    return false;
}

bool DesktopFileActions::reveal(const QUrl& url)
{
    const QString path = usablePath(url, QStringLiteral("show"));
    if (path.isEmpty())
        return false;
    const QUrl file = QUrl::fromLocalFile(path);
    if (!m_bus.isConnected())
        return openFolder(file);

    // Asked without waiting: a file manager that the bus starts on demand may take a while.
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManager, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       kFileManager, QStringLiteral("ShowItems"));
    call << QStringList{QString::fromUtf8(file.toEncoded())} << QString();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, file] {
        // Deleted later because the watcher is still emitting the signal that runs this.
        watcher->deleteLater();
        const QDBusPendingReply<> reply = *watcher;
        if (!reply.isError()) {
            emit revealed(file, true);
            return;
        }
        Log::info(QStringLiteral("Showing %1 in its folder, because no file manager answers on the bus (%2)")
                      .arg(file.toLocalFile(), reply.error().name()));
        // The caller already has its true, so a failure here shows only in the log.
        openFolder(file);
    });
    return true;
}

bool DesktopFileActions::openFolder(const QUrl& url)
{
    // The parent folder: "/home/a/b.txt" gives "/home/a".
    const QString folder = QFileInfo(url.toLocalFile()).absolutePath();
    const bool opened = m_openUrl(QUrl::fromLocalFile(folder));
    if (opened)
        emit revealed(url, false);
    else
        Log::info(QStringLiteral("Cannot show %1 because no application opens its folder")
                      .arg(Log::escaped(url.toLocalFile())));
    return opened;
}

} // namespace Platform
