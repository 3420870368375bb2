// Built with QT_NO_KEYWORDS: GLib's headers use "signals" as a name. The calendar server's
// headers come after Qt's.
#include "Platform/EdsCalendarSource.h"
#include "Platform/Log.h"

#include <QAbstractEventDispatcher>
#include <QDBusConnectionInterface>
#include <QHash>
#include <QSet>
#include <QTimeZone>

// Its headers declare C linkage themselves; an extern "C" around them breaks the ICU C++
// headers that libxml2 pulls in.
#include <libecal/libecal.h>

#include <vector>

namespace Platform {

namespace {

// Connecting must not wait for the calendar's backend to come online: (guint32)-1 means "do
// not wait", while 0 would never return and 30 would wait 30 seconds.
constexpr guint32 kDoNotWait = static_cast<guint32>(-1);

QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

QString messageOf(GError* error)
{
    return error ? text(error->message) : QStringLiteral("the calendar server gave no reason");
}

bool isCancelled(GError* error)
{
    return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

QString utcStamp(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

ESourceSelectable* selectableOf(ESource* source)
{
    return E_SOURCE_SELECTABLE(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
}

struct Calendar {
    ESource* source = nullptr;
    ECalClient* client = nullptr;
    ECalClientView* view = nullptr;
    QString uid;
};

} // namespace

struct EdsCalendarSource::Private {
    EdsCalendarSource* q = nullptr;
    GCancellable* cancellable = g_cancellable_new();
    ESourceRegistry* registry = nullptr;
    ICalTimezone* zone = nullptr;
    std::vector<Calendar> calendars;
    QSet<QString> connecting;
    QHash<QString, QString> reported;
    CalendarAccess access = CalendarAccess::NotDetermined;
    bool changePending = false;

    // Async completions carry this rather than Private: after a cancel the Private is gone.
    struct Pending {
        Private* d;
        QString uid;
    };

    ~Private()
    {
        g_cancellable_cancel(cancellable);
        for (Calendar& c : calendars)
            drop(c);
        if (registry) {
            g_signal_handlers_disconnect_by_data(registry, this);
            g_object_unref(registry);
        }
        g_object_unref(cancellable);
        if (zone)
            g_object_unref(zone);
    }

    void drop(Calendar& c)
    {
        if (c.view) {
            g_signal_handlers_disconnect_by_data(c.view, this);
            e_cal_client_view_stop(c.view, nullptr);
            g_object_unref(c.view);
        }
        if (c.client)
            g_object_unref(c.client);
        if (c.source)
            g_object_unref(c.source);
        c = {};
    }

    // One line a calendar and reason, so a calendar that keeps failing does not fill the log.
    void report(const QString& uid, const QString& line)
    {
        if (reported.value(uid) == line)
            return;
        reported.insert(uid, line);
        logCalendarLine(line);
    }

    void notifyChanged()
    {
        if (changePending)
            return;
        changePending = true;
        QMetaObject::invokeMethod(
            q,
            [this] {
                changePending = false;
                Q_EMIT q->changed();
            },
            Qt::QueuedConnection);
    }

    static void onRegistryReady(GObject*, GAsyncResult* result, gpointer data)
    {
        GError* error = nullptr;
        ESourceRegistry* registry = e_source_registry_new_finish(result, &error);
        if (isCancelled(error)) {
            g_error_free(error);
            return;
        }
        auto* d = static_cast<Private*>(data);
        if (!registry) {
            logCalendarLine(QStringLiteral("Cannot read the desktop's calendars because the calendar server did not "
                                           "answer: %1")
                                .arg(messageOf(error)));
            g_clear_error(&error);
            d->access = CalendarAccess::Denied;
            Q_EMIT d->q->accessChanged();
            return;
        }
        d->registry = registry;
        for (const char* name :
             {"source-added", "source-removed", "source-changed", "source-enabled", "source-disabled"})
            g_signal_connect(registry, name, G_CALLBACK(onSourcesChanged), d);
        d->access = CalendarAccess::FullAccess;
        d->sync();
        Q_EMIT d->q->accessChanged();
        d->notifyChanged();
    }

    static void onSourcesChanged(ESourceRegistry*, ESource*, gpointer data)
    {
        auto* d = static_cast<Private*>(data);
        d->sync();
        d->notifyChanged();
    }

    static void onObjectsChanged(ECalClientView*, gpointer, gpointer data)
    {
        static_cast<Private*>(data)->notifyChanged();
    }

    // The calendars to read: enabled, and selected in the desktop's calendar settings.
    QList<ESource*> wantedSources() const
    {
        QList<ESource*> wanted;
        GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        for (GList* l = sources; l; l = l->next) {
            auto* source = static_cast<ESource*>(l->data);
            if (e_source_selectable_get_selected(selectableOf(source)))
                wanted.push_back(static_cast<ESource*>(g_object_ref(source)));
        }
        g_list_free_full(sources, g_object_unref);
        return wanted;
    }

    void sync()
    {
        if (!registry)
            return;
        const QList<ESource*> wanted = wantedSources();
        QSet<QString> wantedUids;
        for (ESource* source : wanted)
            wantedUids.insert(text(e_source_get_uid(source)));
        for (Calendar& c : calendars) {
            if (!wantedUids.contains(c.uid))
                drop(c);
        }
        std::erase_if(calendars, [](const Calendar& c) { return c.source == nullptr; });
        for (ESource* source : wanted) {
            const QString uid = text(e_source_get_uid(source));
            const bool known = connecting.contains(uid)
                || std::any_of(calendars.begin(), calendars.end(), [&](const Calendar& c) { return c.uid == uid; });
            if (!known) {
                connecting.insert(uid);
                e_cal_client_connect(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, kDoNotWait, cancellable, onClientReady,
                                     new Pending{this, uid});
            }
            g_object_unref(source);
        }
    }

    static void onClientReady(GObject*, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GError* error = nullptr;
        EClient* client = e_cal_client_connect_finish(result, &error);
        if (isCancelled(error)) {
            g_error_free(error);
            if (client)
                g_object_unref(client);
            return;
        }
        Private* d = pending->d;
        d->connecting.remove(pending->uid);
        if (!client) {
            d->report(pending->uid,
                      QStringLiteral("Cannot read the calendar %1 because %2")
                          .arg(Log::escaped(pending->uid), Log::escaped(messageOf(error))));
            g_clear_error(&error);
            return;
        }
        d->attach(E_CAL_CLIENT(client), pending->uid);
    }

    void attach(ECalClient* client, const QString& uid)
    {
        ESource* source = e_source_registry_ref_source(registry, uid.toUtf8().constData());
        if (!source) {
            g_object_unref(client);
            return;
        }
        // The server reads floating times and all-day events in its own zone, not in ours
        // ($TZ does not reach it): tell it ours.
        e_cal_client_set_default_timezone(client, zone);
        Calendar c{source, client, nullptr, uid};
        GError* error = nullptr;
        if (e_cal_client_get_view_sync(client, "#t", &c.view, cancellable, &error)) {
            // Only changes from now on; the events there are now are read by events().
            e_cal_client_view_set_flags(c.view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
            for (const char* name : {"objects-added", "objects-modified", "objects-removed"})
                g_signal_connect(c.view, name, G_CALLBACK(onObjectsChanged), this);
            e_cal_client_view_start(c.view, &error);
        }
        if (error) {
            report(uid,
                   QStringLiteral("Cannot follow changes of the calendar %1 because %2")
                       .arg(Log::escaped(text(e_source_get_display_name(source))), Log::escaped(messageOf(error))));
            g_clear_error(&error);
        }
        calendars.push_back(c);
        notifyChanged();
    }

    struct Collect {
        QString title;
        QColor color;
        QList<CalendarEvent>* out;
        ICalTimezone* zone;
    };

    static QDateTime timeOf(ICalTime* t, ICalTimezone* fallback)
    {
        ICalTimezone* zone = i_cal_time_get_timezone(t);
        if (i_cal_time_is_utc(t))
            zone = i_cal_timezone_get_utc_timezone();
        else if (!zone || i_cal_time_is_date(t))
            zone = fallback;
        return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(i_cal_time_as_timet_with_zone(t, zone)));
    }

    static gboolean onInstance(ICalComponent* comp, ICalTime* start, ICalTime* end, gpointer data, GCancellable*,
                               GError**)
    {
        auto* collect = static_cast<Collect*>(data);
        if (i_cal_component_get_status(comp) == I_CAL_STATUS_CANCELLED)
            return TRUE;
        CalendarEvent event;
        const QString uid = text(i_cal_component_get_uid(comp));
        event.title = text(i_cal_component_get_summary(comp));
        event.start = timeOf(start, collect->zone);
        event.end = timeOf(end, collect->zone);
        event.allDay = i_cal_time_is_date(start);
        event.calendarTitle = collect->title;
        event.color = collect->color;
        event.location = text(i_cal_component_get_location(comp));
        event.notes = text(i_cal_component_get_description(comp));
        if (ICalProperty* url = i_cal_component_get_first_property(comp, I_CAL_URL_PROPERTY)) {
            event.url = text(i_cal_property_get_url(url));
            g_object_unref(url);
        }
        if (!uid.isEmpty()) {
            event.id = uid;
            // An occurrence of a repeating event: the series' UID and the occurrence's original start.
            if (e_cal_util_component_is_instance(comp) || e_cal_util_component_has_recurrences(comp)) {
                qint64 original = event.start.toSecsSinceEpoch();
                if (e_cal_util_component_is_instance(comp)) {
                    ICalTime* rid = i_cal_component_get_recurrenceid(comp);
                    if (rid && !i_cal_time_is_null_time(rid))
                        original = timeOf(rid, collect->zone).toSecsSinceEpoch();
                    g_clear_object(&rid);
                }
                event.id += QLatin1Char('@') + utcStamp(original);
            }
        }
        collect->out->push_back(std::move(event));
        return TRUE;
    }

    void read(const Calendar& c, time_t from, time_t to, QList<CalendarEvent>& out)
    {
        const QString sexp = QStringLiteral("(occur-in-time-range? (make-time \"%1\") (make-time \"%2\"))")
                                 .arg(utcStamp(from), utcStamp(to));
        GSList* comps = nullptr;
        GError* error = nullptr;
        if (!e_cal_client_get_object_list_sync(c.client, sexp.toUtf8().constData(), &comps, cancellable, &error)) {
            report(c.uid,
                   QStringLiteral("Cannot read the events of the calendar %1 because %2")
                       .arg(Log::escaped(text(e_source_get_display_name(c.source))), Log::escaped(messageOf(error))));
            g_clear_error(&error);
            return;
        }
        reported.remove(c.uid);
        const char* colorText = e_source_selectable_get_color(selectableOf(c.source));
        Collect collect{text(e_source_get_display_name(c.source)),
                        colorText ? QColor(QString::fromUtf8(colorText)) : QColor(), &out, zone};
        // Each event once, through its series when the series is there: the server's own
        // expansion, moved and cancelled occurrences included.
        QSet<QString> done;
        for (int pass = 0; pass < 2; ++pass) {
            for (GSList* l = comps; l; l = l->next) {
                auto* comp = static_cast<ICalComponent*>(l->data);
                const bool instance = e_cal_util_component_is_instance(comp);
                if (instance != (pass == 1))
                    continue;
                const QString uid = text(i_cal_component_get_uid(comp));
                if (!uid.isEmpty() && done.contains(uid))
                    continue;
                done.insert(uid);
                e_cal_client_generate_instances_for_object_sync(c.client, comp, from, to, cancellable, onInstance,
                                                                &collect);
            }
        }
        g_slist_free_full(comps, g_object_unref);
    }
};

bool EdsCalendarSource::isAvailable(const QDBusConnection& bus)
{
    const QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names || !names->isServiceRegistered(QString::fromLatin1(kRegistryService)).value())
        return false;
    // libecal answers through GLib's main loop, which Qt runs only with its GLib dispatcher.
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib")) {
        logCalendarLine(QStringLiteral("Cannot read the desktop's calendar server because Qt runs without its GLib "
                                       "event loop (QT_NO_GLIB is set)"));
        return false;
    }
    return true;
}

EdsCalendarSource::EdsCalendarSource(QObject* parent) : CalendarSource(parent), d(std::make_unique<Private>())
{
    d->q = this;
    const QByteArray zoneId = QTimeZone::systemTimeZoneId();
    d->zone = i_cal_timezone_get_builtin_timezone(zoneId.constData());
    if (!d->zone) {
        logCalendarLine(QStringLiteral("Cannot give the calendar server the time zone %1, so it reads all-day events "
                                       "in UTC")
                            .arg(QString::fromUtf8(zoneId)));
        d->zone = i_cal_timezone_get_utc_timezone();
    }
    g_object_ref(d->zone);
    e_source_registry_new(d->cancellable, &Private::onRegistryReady, d.get());
}

EdsCalendarSource::~EdsCalendarSource() = default;

CalendarAccess EdsCalendarSource::access() const
{
    return d->access;
}

bool EdsCalendarSource::isSettled() const
{
    return d->registry && d->connecting.isEmpty();
}

QList<CalendarEvent> EdsCalendarSource::events(const QDateTime& from, const QDateTime& to)
{
    QList<CalendarEvent> out;
    if (d->access != CalendarAccess::FullAccess)
        return out;
    // The server matches floating times and all-day events in its own zone, whatever the
    // client's: ask for a day more on both sides (no zone is further from UTC) and clip.
    constexpr qint64 kDay = 24 * 3600;
    const auto start = static_cast<time_t>(from.toSecsSinceEpoch() - kDay);
    const auto end = static_cast<time_t>(to.toSecsSinceEpoch() + kDay);
    for (const Calendar& c : d->calendars)
        d->read(c, start, end, out);
    return clipAndSort(std::move(out), from, to);
}

QList<CalendarInfo> EdsCalendarSource::calendars() const
{
    QList<CalendarInfo> list;
    for (const Calendar& c : d->calendars) {
        const char* color = e_source_selectable_get_color(selectableOf(c.source));
        list.push_back(
            {text(e_source_get_display_name(c.source)), color ? QColor(QString::fromUtf8(color)) : QColor()});
    }
    return list;
}

} // namespace Platform
