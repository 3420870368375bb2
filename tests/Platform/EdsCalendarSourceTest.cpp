// Built with QT_NO_KEYWORDS: the calendar server's headers (GLib) use "signals" as a name.
#include "Platform/EdsCalendarSource.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTimeZone>
#include <QTemporaryDir>
#include <QTest>

#include <libecal/libecal.h>

#include <ctime>

using Platform::CalendarEvent;
using Platform::EdsCalendarSource;

namespace {

constexpr int kWaitMs = 60000;
const char* const kRegistry = "/usr/libexec/evolution-source-registry";
const char* const kFactory = "/usr/libexec/evolution-calendar-factory";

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
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_bus.waitForStarted(10000))
            return QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString();
        while (!m_bus.canReadLine() && m_bus.waitForReadyRead(kWaitMs)) {
        }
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
        for (auto [process, program, name] :
             {std::tuple{&m_registry, kRegistry, "org.gnome.evolution.dataserver.Sources5"},
              std::tuple{&m_factory, kFactory, "org.gnome.evolution.dataserver.Calendar8"}}) {
            process->setProcessEnvironment(env);
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QString::fromLatin1(program), {});
            if (!process->waitForStarted(10000))
                return QStringLiteral("%1 did not start").arg(program);
            if (!QTest::qWaitFor([&] { return m_connection.interface()->isServiceRegistered(QString::fromLatin1(name)).value(); },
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

QString icalDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// Adds an event to the calendar through the server, as another program would.
void addEvent(ECalClient* client, const QString& vevent, ECalObjModType mod = E_CAL_OBJ_MOD_ALL, bool modify = false)
{
    ICalComponent* comp = i_cal_component_new_from_string(vevent.toUtf8().constData());
    ASSERT_NE(comp, nullptr) << vevent.toStdString();
    GError* error = nullptr;
    const gboolean ok = modify ? e_cal_client_modify_object_sync(client, comp, mod, E_CAL_OPERATION_FLAG_NONE, nullptr, &error)
                               : e_cal_client_create_object_sync(client, comp, E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr, &error);
    EXPECT_TRUE(ok) << (error ? error->message : "") << "\n" << vevent.toStdString();
    g_clear_error(&error);
    g_object_unref(comp);
}

QStringList titles(const QList<CalendarEvent>& events)
{
    QStringList out;
    for (const CalendarEvent& e : events)
        out << e.title;
    return out;
}

} // namespace

TEST(EdsCalendarSource, ReadsACalendarOfTheRealServer)
{
    // The server must not be told our zone through $TZ: the backend hands it over itself.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // No settings service on the test bus, for the server nor for libecal in this process.
    qputenv("GSETTINGS_BACKEND", "memory");
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone newYork("America/New_York");
    ASSERT_TRUE(berlin.isValid() && newYork.isValid());

    CalendarServer server;
    if (const QString why = server.startBus(); !why.isEmpty())
        GTEST_SKIP() << "Cannot start a bus for the calendar server: " << why.toStdString();
    EXPECT_FALSE(EdsCalendarSource::isAvailable(server.connection()));
    if (const QString why = server.startServer(); !why.isEmpty())
        GTEST_SKIP() << "Cannot start the calendar server: " << why.toStdString();
    EXPECT_TRUE(EdsCalendarSource::isAvailable(server.connection()));

    // A local calendar of our own, made through libecal.
    GError* error = nullptr;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    ASSERT_NE(registry, nullptr) << (error ? error->message : "");
    ESource* source = e_source_new_with_uid("quillmere-test", nullptr, &error);
    e_source_set_display_name(source, "Quillmere Test");
    e_source_set_parent(source, "local-stub");
    auto* extension = static_cast<ESourceCalendar*>(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
    e_source_backend_set_backend_name(E_SOURCE_BACKEND(extension), "local");
    e_source_selectable_set_color(E_SOURCE_SELECTABLE(extension), "#ff8800");
    GList* list = g_list_append(nullptr, source);
    ASSERT_TRUE(e_source_registry_create_sources_sync(registry, list, nullptr, &error)) << (error ? error->message : "");
    g_list_free(list);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ESource* s = e_source_registry_ref_source(registry, "quillmere-test");
            if (s)
                g_object_unref(s);
            return s != nullptr;
        },
        kWaitMs));
    EClient* client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, static_cast<guint32>(-1),
                                                nullptr, &error);
    ASSERT_NE(client, nullptr) << (error ? error->message : "");
    ECalClient* cal = E_CAL_CLIENT(client);
    for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
        ASSERT_TRUE(e_cal_client_add_timezone_sync(cal, i_cal_timezone_get_builtin_timezone(zone), nullptr, &error))
            << (error ? error->message : "");
    }

    const QDate today = QDate::currentDate();
    const QString vevent = QStringLiteral("BEGIN:VEVENT\r\nUID:%1\r\nDTSTAMP:20240101T000000Z\r\n%2END:VEVENT\r\n");
    addEvent(cal, vevent.arg(QStringLiteral("eds-standup"),
                             QStringLiteral("SUMMARY:Standup\r\nDTSTART;TZID=Europe/Berlin:%1T093000\r\n"
                                            "DTEND;TZID=Europe/Berlin:%1T094500\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
                                            "URL:https://acme.zoom.us/j/111\r\n")
                                 .arg(icalDate(today.addDays(-1)))));
    // The occurrence of tomorrow moves to the afternoon.
    addEvent(cal,
             vevent.arg(QStringLiteral("eds-standup"),
                        QStringLiteral("SUMMARY:Standup (moved)\r\nRECURRENCE-ID;TZID=Europe/Berlin:%1T093000\r\n"
                                       "DTSTART;TZID=Europe/Berlin:%1T140000\r\nDTEND;TZID=Europe/Berlin:%1T141500\r\n"
                                       "URL:https://acme.zoom.us/j/111\r\n")
                            .arg(icalDate(today.addDays(1)))),
             E_CAL_OBJ_MOD_THIS, true);
    addEvent(cal, vevent.arg(QStringLiteral("eds-holiday"),
                             QStringLiteral("SUMMARY:Holiday\r\nDTSTART;VALUE=DATE:%1\r\nDTEND;VALUE=DATE:%2\r\n")
                                 .arg(icalDate(today), icalDate(today.addDays(1)))));
    addEvent(cal, vevent.arg(QStringLiteral("eds-yesterday"),
                             QStringLiteral("SUMMARY:Yesterday\r\nDTSTART;VALUE=DATE:%1\r\nDTEND;VALUE=DATE:%2\r\n")
                                 .arg(icalDate(today.addDays(-1)), icalDate(today))));
    // Floating, late on the window's last day: after the window's end if read in the server's zone.
    addEvent(cal, vevent.arg(QStringLiteral("eds-late-floating"),
                             QStringLiteral("SUMMARY:Late floating\r\nDTSTART:%1T233000\r\nDTEND:%1T235000\r\n")
                                 .arg(icalDate(today.addDays(2)))));
    addEvent(cal, vevent.arg(QStringLiteral("eds-ny"),
                             QStringLiteral("SUMMARY:New York sync\r\nDTSTART;TZID=America/New_York:%1T100000\r\n"
                                            "DTEND;TZID=America/New_York:%1T110000\r\n"
                                            "LOCATION:meet.google.com/abc-defg-hij\r\nDESCRIPTION:Bring notes\r\n")
                                 .arg(icalDate(today.addDays(2)))));

    // Gone while its calendars are still connecting: their late answers must find nothing.
    {
        EdsCalendarSource early;
        ASSERT_TRUE(QTest::qWaitFor([&] { return early.access() == Platform::CalendarAccess::FullAccess; }, kWaitMs));
    }
    QTest::qWait(300);

    EdsCalendarSource eds;
    const auto ours = [&] {
        for (const Platform::CalendarInfo& c : eds.calendars()) {
            if (c.title == QLatin1String("Quillmere Test"))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return eds.isSettled() && ours(); }, kWaitMs));
    EXPECT_EQ(eds.access(), Platform::CalendarAccess::FullAccess);
    EXPECT_TRUE(eds.calendars().contains(Platform::CalendarInfo{QStringLiteral("Quillmere Test"), QColor(0xff, 0x88, 0)}));

    const QDateTime from(today, QTime(0, 0), berlin);
    const QDateTime to = from.addDays(3);
    const QList<CalendarEvent> events = eds.events(from, to);
    ASSERT_EQ(titles(events), QStringList({"Holiday", "Standup", "Standup (moved)", "Standup", "New York sync", "Late floating"}));

    // All-day: our local day, although the server's own zone is UTC and $TZ does not reach it;
    // yesterday's all-day event is left out.
    EXPECT_TRUE(events[0].allDay);
    EXPECT_EQ(events[0].start, from);
    EXPECT_EQ(events[0].end, from.addDays(1));
    EXPECT_EQ(events[0].id, "eds-holiday");
    EXPECT_EQ(events[0].calendarTitle, "Quillmere Test");
    EXPECT_EQ(events[0].color, QColor(0xff, 0x88, 0));

    EXPECT_EQ(events[1].start, QDateTime(today, QTime(9, 30), berlin));
    EXPECT_EQ(events[1].end, QDateTime(today, QTime(9, 45), berlin));
    EXPECT_EQ(events[1].url, "https://acme.zoom.us/j/111");
    EXPECT_FALSE(events[1].allDay);
    const auto stamp = [](const QDateTime& t) {
        return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    };
    EXPECT_EQ(events[1].id, "eds-standup@" + stamp(events[1].start));
    EXPECT_EQ(events[2].start, QDateTime(today.addDays(1), QTime(14, 0), berlin));
    EXPECT_EQ(events[2].id, "eds-standup@" + stamp(QDateTime(today.addDays(1), QTime(9, 30), berlin)));
    EXPECT_EQ(events[3].start, QDateTime(today.addDays(2), QTime(9, 30), berlin));
    EXPECT_EQ(events[4].start, QDateTime(today.addDays(2), QTime(10, 0), newYork));
    EXPECT_EQ(events[4].location, "meet.google.com/abc-defg-hij");
    EXPECT_EQ(events[4].notes, "Bring notes");
    EXPECT_EQ(events[5].start, QDateTime(today.addDays(2), QTime(23, 30), berlin));

    // A change in the calendar is told, and read.
    QSignalSpy changed(&eds, &Platform::CalendarSource::changed);
    addEvent(cal, vevent.arg(QStringLiteral("eds-late"),
                             QStringLiteral("SUMMARY:Late addition\r\nDTSTART;TZID=Europe/Berlin:%1T180000\r\n"
                                            "DTEND;TZID=Europe/Berlin:%1T190000\r\n")
                                 .arg(icalDate(today.addDays(1)))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }, kWaitMs));
    EXPECT_TRUE(titles(eds.events(from, to)).contains(QStringLiteral("Late addition")));

    g_object_unref(client);
    g_object_unref(source);
    g_object_unref(registry);
}
