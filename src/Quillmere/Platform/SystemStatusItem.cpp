/*
 * Offers one status item through two backends, a StatusNotifierItem on the bus and an
 * XEmbedTrayIcon, and sends the clicks of either to the same popup menu. show() makes both once
 * and drops one that fails to start. After that their registration and docking signals drive a
 * shared handler, which decides whether the tray icon is wanted and reports changes of
 * availability.
 */
#include "Platform/SystemStatusItem.h"

#include "Platform/Log.h"
#include "Platform/StatusNotifierItem.h"
#include "Platform/XEmbedTrayIcon.h"

namespace Platform {

SystemStatusItem::SystemStatusItem(const StatusMenuLook& look, const QDBusConnection& bus, QObject* parent)
    : StatusItem(parent), m_bus(bus), m_popup(*this, look)
{
}

SystemStatusItem::~SystemStatusItem() = default;

bool SystemStatusItem::isAvailable() const
{
    // One working backend is enough. Both pointers are null before show(), and a backend that
    // failed to start stays null.
    return (m_sni && m_sni->isRegistered()) || (m_tray && m_tray->isDocked());
}

QRect SystemStatusItem::geometry() const
{
    return m_tray ? m_tray->geometry() : QRect();
}

void SystemStatusItem::popupMenu(const QPoint& pos)
{
    m_popup.popup(pos);
}

void SystemStatusItem::show()
{
    if (m_shown)
        return;
    m_shown = true;
    const bool watcher = StatusNotifierItem::watcherPresent(m_bus);
    QString why;
    m_sni = new StatusNotifierItem(*this, m_bus, this);
    if (!m_sni->start(&why)) {
        // Reset to null because the other methods take a non-null pointer to mean a started
        // backend.
        delete m_sni;
        m_sni = nullptr;
    } else {
        connect(m_sni, &StatusNotifierItem::popupRequested, this, &SystemStatusItem::popupMenu);
    }
    m_tray = new XEmbedTrayIcon(*this, this);
    if (!m_tray->start(&why)) {
        delete m_tray;
        m_tray = nullptr;
    } else {
        connect(m_tray, &XEmbedTrayIcon::clicked, this, &SystemStatusItem::popupMenu);
    }
    // A host that comes later takes the item from the tray, and gives it back when it goes.
    const auto choose = [this] {
        if (m_tray)
            m_tray->setWanted(!(m_sni && m_sni->isRegistered()));
        const bool available = isAvailable();
        // Several backend signals can leave the answer the same; listeners hear only of a real
        // flip.
        if (available != m_available) {
            m_available = available;
            emit availableChanged();
        }
    };
    if (m_sni)
        connect(m_sni, &StatusNotifierItem::registeredChanged, this, choose);
    if (m_tray) {
        connect(m_tray, &XEmbedTrayIcon::dockedChanged, this, choose);
        // While the watcher's answer is on its way the tray is not asked.
        m_tray->setWanted(!watcher);
    }
    if (!watcher && !(m_tray && m_tray->trayPresent()))
        Log::info(QStringLiteral("Cannot show the status item because no system tray is running; "
                                 "quillmere:// commands still work"));
    // Takes up a state that a backend reached before its signal was connected above.
    choose();
}

} // namespace Platform
