#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <memory>

struct xcb_connection_t;
class QSocketNotifier;

namespace Platform {

class StatusItem;
class TrayIconWindow;
class TrayToolTip;

/// Shows a StatusItem's icon in an XEmbed system tray: the owner of the screen's
/// _NET_SYSTEM_TRAY_S<n> selection is asked to dock a small window of ours, again whenever
/// a tray announces itself (MANAGER) after a restart. A click on the icon is reported; the
/// menu is the caller's to show. Resting the pointer on the icon shows the item's tool tip.
class XEmbedTrayIcon final : public QObject {
    Q_OBJECT

public:
    explicit XEmbedTrayIcon(StatusItem& item, QObject* parent = nullptr);
    ~XEmbedTrayIcon() override;

    /// Opens a connection of its own to follow trays. False (with `*why`, worded to follow
    /// "because") without an X11 display.
    bool start(QString* why);
    /// Docks in the tray there is (and later ones) while wanted, undocks otherwise.
    void setWanted(bool wanted);
    /// Whether a tray owns the selection now.
    bool trayPresent() const { return m_tray != 0; }
    /// Whether the icon's window is inside the tray.
    bool isDocked() const { return m_docked; }
    /// The icon on the screen, or an empty rectangle while it is not docked.
    QRect geometry() const;
    /// The icon's tool tip, nullptr before the pointer first rests on the icon.
    TrayToolTip* toolTip() const { return m_toolTip.get(); }

signals:
    void dockedChanged();
    /// A press on the icon, at its place on the screen.
    void clicked(const QPoint& pos);

private:
    void readEvents();
    void findTray();
    void dock();
    void undock();
    void setDocked(bool docked);
    void hovered(bool inside);

    StatusItem& m_item;
    xcb_connection_t* m_connection = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    std::unique_ptr<TrayIconWindow> m_window;
    std::unique_ptr<TrayToolTip> m_toolTip;
    uint32_t m_root = 0;
    uint32_t m_selection = 0;
    uint32_t m_manager = 0;
    uint32_t m_opcode = 0;
    uint32_t m_xembedInfo = 0;
    uint32_t m_tray = 0;
    bool m_wanted = false;
    // Asked to dock, and not yet let go.
    bool m_requested = false;
    bool m_docked = false;
};

} // namespace Platform
