#pragma once

#include "Platform/StatusItem.h"
#include "Platform/StatusMenuPopup.h"

#include <QDBusConnection>

namespace Platform {

class StatusNotifierItem;
class XEmbedTrayIcon;

/// The status item as the session allows: in a StatusNotifier host when a watcher is on the
/// session bus (now or later), else docked in an XEmbed tray with our own popup menu.
class SystemStatusItem final : public StatusItem {
    Q_OBJECT

public:
    explicit SystemStatusItem(const StatusMenuLook& look, const QDBusConnection& bus = QDBusConnection::sessionBus(),
                              QObject* parent = nullptr);
    ~SystemStatusItem() override;

    bool isAvailable() const override;
    QRect geometry() const override;
    void show() override;
    void popupMenu(const QPoint& pos) override;

    /// The backends, for tests: nullptr before show() or where the session lacks them.
    StatusNotifierItem* notifierItem() const { return m_sni; }
    XEmbedTrayIcon* trayIcon() const { return m_tray; }
    StatusMenuPopup& popup() { return m_popup; }

private:
    QDBusConnection m_bus;
    StatusMenuPopup m_popup;
    StatusNotifierItem* m_sni = nullptr;
    XEmbedTrayIcon* m_tray = nullptr;
    bool m_shown = false;
    bool m_available = false;
};

} // namespace Platform
