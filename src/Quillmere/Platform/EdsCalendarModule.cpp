// The calendar server's client (libecal, libedataserver, libical-glib), built as a module of
// its own that EdsCalendarSource loads when it first connects: those libraries, and the many
// they bring, stay out of the process until then. Built with QT_NO_KEYWORDS: GLib's headers
// use "signals" as a name. The calendar server's headers come after Qt's.
#include "Platform/CalendarModule.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <QtGlobal>

// Its headers declare C linkage themselves; an extern "C" around them breaks the ICU C++
// headers that libxml2 pulls in.
#include <libecal/libecal.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Platform::CalendarAccess;
using Platform::CalendarEvent;
using Platform::CalendarInfo;
using Platform::CalendarModule::Callbacks;
using Platform::CalendarModule::Problem;

// Connecting must not wait for the calendar's backend to come online: (guint32)-1 means "do
// not wait", while 0 would never return and 30 would wait 30 seconds.
constexpr guint32 kDoNotWait = static_cast<guint32>(-1);

// A null C string becomes a null QString, so properties that an event or source lacks need no
// check where they are read.
QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

QString messageOf(GError* error)
{
    return error ? text(error->message) : QStringLiteral("the calendar server gave no reason");
}

// No error counts as not cancelled, so completions can ask this before they look at their result.
bool isCancelled(GError* error)
{
    return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

// Seconds since the epoch as an iCalendar UTC time: 86400 gives "19700102T000000Z". Both the range
// query and the occurrence ids use this form, so changing it changes the ids too.
QString utcStamp(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// The extension belongs to the source and is borrowed here, so callers must not unref it.
ESourceSelectable* selectableOf(ESource* source)
{
    return E_SOURCE_SELECTABLE(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
}

// One connected calendar. It holds a reference to each of its three objects but has no destructor,
// so copying it into the vector leaves the counts alone. Client::drop() is what gives the
// references back.
struct Calendar {
    ESource* source = nullptr;
    ECalClient* client = nullptr;
    ECalClientView* view = nullptr;
    QString uid;
};

// The state behind one open handle. The registry arrives first, sync() then starts a connection
// for each wanted calendar, and attach() stores the calendar and follows its changes. Change
// signals carry no events to the caller: they only run the changed callback, and events are read
// from the server when asked for.
struct Client {
    Callbacks callbacks;
    // Shared by the registry request, the connections and the reads, so one cancel reaches them
    // all.
    GCancellable* cancellable = g_cancellable_new();
    ESourceRegistry* registry = nullptr;
    ICalTimezone* zone = nullptr;
    std::vector<Calendar> calendars;
    // UIDs whose connection is still under way. They are not in `calendars` yet, so without this
    // set a second sync() would connect them again.
    QSet<QString> connecting;
    // The last problem reported for each calendar UID, kept until a read of that calendar
    // succeeds.
    QHash<QString, QString> reported;
    CalendarAccess access = CalendarAccess::NotDetermined;

    // Async completions carry this rather than the client: after a cancel the client is gone.
    struct Pending {
        Client* d;
        QString uid;
    };

    ~Client()
    {
        // Completions still to come hold a pointer to this object. They find the cancelled error
        // and return without following it, so the cancel must happen before the object goes away.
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
            // Others may still hold the view, so dropping our reference need not end its signals.
            // A handler left connected would be called with a client that is gone.
            g_signal_handlers_disconnect_by_data(c.view, this);
            e_cal_client_view_stop(c.view, nullptr);
            g_object_unref(c.view);
        }
        if (c.client)
            g_object_unref(c.client);
        if (c.source)
            g_object_unref(c.source);
        // Clears the pointers, so a second drop() does nothing and sync() can recognise the entry
        // by its null source.
        c = {};
    }

    // Once a calendar and reason, so a calendar that keeps failing does not fill the log.
    void report(const QString& uid, Problem problem, const QString& subject, const QString& reason)
    {
        // The problem number leads the key, so the same subject and reason under another problem
        // is still reported.
        const QString key = QString::number(static_cast<int>(problem)) + subject + QLatin1Char('\n') + reason;
        if (reported.value(uid) == key)
            return;
        reported.insert(uid, key);
        callbacks.problem(problem, subject, reason);
    }

    void notifyChanged() { callbacks.changed(); }

    static void onRegistryReady(GObject*, GAsyncResult* result, gpointer data)
    {
        GError* error = nullptr;
        ESourceRegistry* registry = e_source_registry_new_finish(result, &error);
        // Must come before `data` is used: after a cancel the client it points to has been
        // deleted.
        if (isCancelled(error)) {
            g_error_free(error);
            return;
        }
        auto* d = static_cast<Client*>(data);
        if (!registry) {
            const QString reason = messageOf(error);
            g_clear_error(&error);
            d->access = CalendarAccess::Denied;
            d->callbacks.problem(Problem::ServerSilent, {}, reason);
            d->callbacks.accessChanged(d->access);
            return;
        }
        d->registry = registry;
        for (const char* name :
             {"source-added", "source-removed", "source-changed", "source-enabled", "source-disabled"})
            g_signal_connect(registry, name, G_CALLBACK(onSourcesChanged), d);
        d->access = CalendarAccess::FullAccess;
        // Runs before the callbacks, so a caller that asks from inside one whether the calendars
        // are settled already finds the new connections counted as pending.
        d->sync();
        d->callbacks.accessChanged(d->access);
        d->notifyChanged();
    }

    // One handler for all five registry signals: sync() compares the whole list again, so it does
    // not matter which source changed or how.
    static void onSourcesChanged(ESourceRegistry*, ESource*, gpointer data)
    {
        auto* d = static_cast<Client*>(data);
        d->sync();
        d->notifyChanged();
    }

    static void onObjectsChanged(ECalClientView*, gpointer, gpointer data)
    {
        static_cast<Client*>(data)->notifyChanged();
    }

    // The calendars to read: enabled, and selected in the desktop's calendar settings.
    QList<ESource*> wantedSources() const
    {
        QList<ESource*> wanted;
        GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        for (GList* l = sources; l; l = l->next) {
            auto* source = static_cast<ESource*>(l->data);
            // Takes a reference of its own, because the list's references are released below. The
            // caller must unref each source returned.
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
        // drop() empties entries in place, and they are erased here afterwards, so the loop above
        // never changes the vector it walks.
        std::erase_if(calendars, [](const Calendar& c) { return c.source == nullptr; });
        for (ESource* source : wanted) {
            const QString uid = text(e_source_get_uid(source));
            // Calendars already connected or connecting are left alone. One whose connection
            // failed is in neither place, so the next sync() tries it again.
            const bool known = connecting.contains(uid)
                || std::any_of(calendars.begin(), calendars.end(), [&](const Calendar& c) { return c.uid == uid; });
            if (!known) {
                connecting.insert(uid);
                // The completion takes over the Pending and deletes it, also when the connection
                // fails or is cancelled.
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
        // Only the Pending may be touched up to here; its client pointer is valid once a cancel
        // has been ruled out.
        if (isCancelled(error)) {
            g_error_free(error);
            if (client)
                g_object_unref(client);
            return;
        }
        Client* d = pending->d;
        // Removed on failure as well, so a calendar that cannot connect does not keep the client
        // from settling.
        d->connecting.remove(pending->uid);
        if (!client) {
            d->report(pending->uid, Problem::CannotConnect, pending->uid, messageOf(error));
            g_clear_error(&error);
            return;
        }
        d->attach(E_CAL_CLIENT(client), pending->uid);
    }

    // Takes over the caller's reference to `client`: it ends up in `calendars` or is released
    // here.
    void attach(ECalClient* client, const QString& uid)
    {
        // Looked up again by UID, because the source may have left the registry while the
        // connection was being made.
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
        // Covers both a view that could not be made and one that did not start. The calendar is
        // kept either way: its events can still be read, though its changes may go unnoticed.
        if (error) {
            report(uid, Problem::CannotFollow, text(e_source_get_display_name(source)), messageOf(error));
            g_clear_error(&error);
        }
        calendars.push_back(c);
        // Events of this calendar can be read from now on, so what the caller read earlier is out
        // of date.
        notifyChanged();
    }

    // What onInstance() needs to know about the calendar being read. `out` and `zone` are borrowed
    // and must outlast the expansion.
    struct Collect {
        QString title;
        QColor color;
        QList<CalendarEvent>* out;
        ICalTimezone* zone;
    };

    // The moment a calendar time stands for. UTC times keep UTC and times with a zone keep theirs;
    // floating times and plain dates use `fallback`. With a fallback two hours ahead of UTC, the
    // date 1 May begins at 22:00 UTC on 30 April.
    static QDateTime timeOf(ICalTime* t, ICalTimezone* fallback)
    {
        ICalTimezone* zone = i_cal_time_get_timezone(t);
        if (i_cal_time_is_utc(t))
            zone = i_cal_timezone_get_utc_timezone();
        else if (!zone || i_cal_time_is_date(t))
            zone = fallback;
        return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(i_cal_time_as_timet_with_zone(t, zone)));
    }

    // Called by the library for each occurrence in the range. Returning TRUE asks for the next
    // one, so a cancelled occurrence is skipped without ending the expansion.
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
                // A moved occurrence keeps its recurrence id, so its event id survives the move.
                // One moved from 10:00 to 11:00 UTC on 2 January 1970 stays
                // "<uid>@19700102T100000Z". Without a recurrence id, the start itself is used.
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

    // Appends the calendar's occurrences between `from` and `to` to `out`, waiting for the
    // server's answer. A failed query adds nothing and is reported, and the caller goes on with
    // the next calendar.
    void read(const Calendar& c, time_t from, time_t to, QList<CalendarEvent>& out)
    {
        const QString sexp = QStringLiteral("(occur-in-time-range? (make-time \"%1\") (make-time \"%2\"))")
                                 .arg(utcStamp(from), utcStamp(to));
        GSList* comps = nullptr;
        GError* error = nullptr;
        if (!e_cal_client_get_object_list_sync(c.client, sexp.toUtf8().constData(), &comps, cancellable, &error)) {
            report(c.uid, Problem::CannotRead, text(e_source_get_display_name(c.source)), messageOf(error));
            g_clear_error(&error);
            return;
        }
        // The calendar answers again, so a later failure is reported even if it is the same as the
        // last.
        reported.remove(c.uid);
        const char* colorText = e_source_selectable_get_color(selectableOf(c.source));
        Collect collect{text(e_source_get_display_name(c.source)),
                        colorText ? QColor(QString::fromUtf8(colorText)) : QColor(), &out, zone};
        // Each event once, through its series when the series is there: the server's own
        // expansion, moved and cancelled occurrences included.
        QSet<QString> done;
        // The first pass takes series and single events, the second takes detached occurrences
        // whose series was not returned. With a series A, a detached occurrence of A and one of B,
        // the first pass expands A; the second skips A's occurrence and takes B's.
        for (int pass = 0; pass < 2; ++pass) {
            for (GSList* l = comps; l; l = l->next) {
                auto* comp = static_cast<ICalComponent*>(l->data);
                const bool instance = e_cal_util_component_is_instance(comp);
                if (instance != (pass == 1))
                    continue;
                const QString uid = text(i_cal_component_get_uid(comp));
                // Events without a UID cannot be told apart, so they are never treated as already
                // done.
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

} // namespace

// Makes the client and returns before the registry has answered. The callbacks are copied, but an
// unknown zone is reported from inside this call, before the caller has the handle. The caller
// must hand the result to quillmere_calendar_close().
extern "C" Q_DECL_EXPORT void* quillmere_calendar_open(const Callbacks* callbacks, const QByteArray* zoneId)
{
    auto* d = new Client;
    d->callbacks = *callbacks;
    d->zone = i_cal_timezone_get_builtin_timezone(zoneId->constData());
    if (!d->zone) {
        d->callbacks.problem(Problem::UnknownZone, QString::fromUtf8(*zoneId), {});
        d->zone = i_cal_timezone_get_utc_timezone();
    }
    // Both lookups lend the zone, so this takes the reference that the destructor releases.
    g_object_ref(d->zone);
    e_source_registry_new(d->cancellable, &Client::onRegistryReady, d);
    return d;
}

extern "C" Q_DECL_EXPORT void quillmere_calendar_close(void* handle)
{
    delete static_cast<Client*>(handle);
}

// True once the registry is there and no connection is pending; calendars that failed count as
// finished. It stays false when the registry could not be reached, so waiting for it alone would
// not end.
extern "C" Q_DECL_EXPORT bool quillmere_calendar_settled(void* handle)
{
    const auto* d = static_cast<Client*>(handle);
    return d->registry && d->connecting.isEmpty();
}

// Adds the events of all connected calendars to `out`, one calendar after another, without
// clearing or sorting it. `from` and `to` are seconds since the epoch.
extern "C" Q_DECL_EXPORT void quillmere_calendar_events(void* handle, qint64 from, qint64 to, QList<CalendarEvent>* out)
{
    auto* d = static_cast<Client*>(handle);
    if (d->access != CalendarAccess::FullAccess)
        return;
    for (const Calendar& c : d->calendars)
        d->read(c, static_cast<time_t>(from), static_cast<time_t>(to), *out);
}

// Lists the connected calendars, so one still connecting is missing. A calendar without a colour
// gets an invalid QColor.
extern "C" Q_DECL_EXPORT void quillmere_calendar_calendars(void* handle, QList<CalendarInfo>* out)
{
    for (const Calendar& c : static_cast<Client*>(handle)->calendars) {
        const char* color = e_source_selectable_get_color(selectableOf(c.source));
        out->push_back(
            {text(e_source_get_display_name(c.source)), color ? QColor(QString::fromUtf8(color)) : QColor()});
    }
}
