#pragma once

// For tests built with QT_NO_KEYWORDS: the calendar server's headers (GLib) use "signals" as
// a name.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <libecal/libecal.h>

#include <tuple>

namespace Testing {

inline constexpr int kWaitMs = 60000;
inline const char* const kRegistry = "/usr/libexec/evolution-source-registry";
inline const char* const kFactory = "/usr/libexec/evolution-calendar-factory";

// The calendar server on a bus of its own: a dbus-daemon without service activation, its
// registry and its calendar factory, all started here and stopped by their process ids. The
// server keeps its data under the test's throwaway home.
class CalendarServer {
public:
    ~CalendarServer()
    {
        for (QProcess* p : {&m_factory, &m_registry, &m_bus}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    /// Empty when running; else why not.
    QString startBus()
    {
        for (const char* program : {kRegistry, kFactory}) {
            if (!QFileInfo(QString::fromLatin1(program)).isExecutable())
                return QStringLiteral("%1 is not installed (package evolution-data-server)").arg(program);
        }
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return file.errorString();
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                       .arg(m_dir.path())
                       .toUtf8());
        file.close();
        m_bus.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_bus.waitForStarted(10000))
            return QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString();
        while (!m_bus.canReadLine() && m_bus.waitForReadyRead(kWaitMs)) { }
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        if (m_address.isEmpty())
            return QStringLiteral("dbus-daemon gave no address");
        // libecal reaches the bus through GLib, which reads the address from the environment.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        m_connection = QDBusConnection::connectToBus(m_address, QStringLiteral("calendar-test"));
        // GLib ends the process when its bus goes away; this bus goes away at the end of the test.
        if (GDBusConnection* glib = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(glib, FALSE);
            g_object_unref(glib);
        }
        return m_connection.isConnected() ? QString() : QStringLiteral("cannot connect to the test bus");
    }

    QString startServer()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        // No settings daemon on this bus.
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        // Sources and calendars of its own, so that servers of tests running at the same time
        // never share a calendar.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            env.insert(QString::fromLatin1(name), m_dir.filePath(QString::fromLatin1(name).toLower()));
        for (auto [process, program, name] :
             {std::tuple{&m_registry, kRegistry, "org.gnome.evolution.dataserver.Sources5"},
              std::tuple{&m_factory, kFactory, "org.gnome.evolution.dataserver.Calendar8"}}) {
            process->setProcessEnvironment(env);
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QString::fromLatin1(program), {});
            if (!process->waitForStarted(10000))
                return QStringLiteral("%1 did not start").arg(program);
            if (!QTest::qWaitFor(
                    [&] { return m_connection.interface()->isServiceRegistered(QString::fromLatin1(name)).value(); },
                    kWaitMs))
                return QStringLiteral("%1 did not take %2 on the test bus").arg(program, name);
        }
        return QString();
    }

    QDBusConnection connection() const { return m_connection; }

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_registry;
    QProcess m_factory;
    QString m_address;
    QDBusConnection m_connection{QStringLiteral("none")};
};

inline QString icalDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// Adds an event to the calendar through the server, as another program would.
inline void addEvent(ECalClient* client, const QString& vevent, ECalObjModType mod = E_CAL_OBJ_MOD_ALL,
                     bool modify = false)
{
    ICalComponent* comp = i_cal_component_new_from_string(vevent.toUtf8().constData());
    ASSERT_NE(comp, nullptr) << vevent.toStdString();
    GError* error = nullptr;
    const gboolean ok = modify
        ? e_cal_client_modify_object_sync(client, comp, mod, E_CAL_OPERATION_FLAG_NONE, nullptr, &error)
        : e_cal_client_create_object_sync(client, comp, E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr, &error);
    EXPECT_TRUE(ok) << (error ? error->message : "") << "\n" << vevent.toStdString();
    g_clear_error(&error);
    g_object_unref(comp);
}

// A local calendar of the server's, "Quillmere Test" in orange, made through libecal, and
// a client connected to it. Null after a test failure.
struct TestCalendar {
    ESourceRegistry* registry = nullptr;
    ESource* source = nullptr;
    ECalClient* client = nullptr;

    TestCalendar()
    {
        GError* error = nullptr;
        registry = e_source_registry_new_sync(nullptr, &error);
        EXPECT_NE(registry, nullptr) << (error ? error->message : "");
        if (!registry)
            return;
        source = e_source_new_with_uid("quillmere-test", nullptr, &error);
        e_source_set_display_name(source, "Quillmere Test");
        e_source_set_parent(source, "local-stub");
        auto* extension = static_cast<ESourceCalendar*>(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
        e_source_backend_set_backend_name(E_SOURCE_BACKEND(extension), "local");
        e_source_selectable_set_color(E_SOURCE_SELECTABLE(extension), "#ff8800");
        GList* list = g_list_append(nullptr, source);
        const bool created = e_source_registry_create_sources_sync(registry, list, nullptr, &error);
        g_list_free(list);
        EXPECT_TRUE(created) << (error ? error->message : "");
        if (!created)
            return;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                ESource* s = e_source_registry_ref_source(registry, "quillmere-test");
                if (s)
                    g_object_unref(s);
                return s != nullptr;
            },
            kWaitMs));
        // The calendar factory is a process of its own, whose view of the registry learns of
        // the new source a moment later: until then it answers "No such source".
        EClient* connected = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                g_clear_error(&error);
                connected = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, static_cast<guint32>(-1),
                                                      nullptr, &error);
                return connected != nullptr;
            },
            kWaitMs);
        EXPECT_NE(connected, nullptr) << (error ? error->message : "");
        if (!connected)
            return;
        client = E_CAL_CLIENT(connected);
        for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
            EXPECT_TRUE(
                e_cal_client_add_timezone_sync(client, i_cal_timezone_get_builtin_timezone(zone), nullptr, &error))
                << (error ? error->message : "");
        }
    }
    ~TestCalendar()
    {
        if (client)
            g_object_unref(client);
        if (source)
            g_object_unref(source);
        if (registry)
            g_object_unref(registry);
    }
    TestCalendar(const TestCalendar&) = delete;
    TestCalendar& operator=(const TestCalendar&) = delete;
};

} // namespace Testing
