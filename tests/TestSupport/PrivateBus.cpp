// GLib's headers first: they use names that Qt's keywords would replace.
#include <gio/gio.h>

#include "PrivateBus.h"

namespace Testing {

void PrivateBus::becomeSessionBus() const
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    if (GDBusConnection* glib = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_set_exit_on_close(glib, FALSE);
        g_object_unref(glib);
    }
}

} // namespace Testing
