#include "Platform/EdsCalendarSource.h"

#include "Platform/CalendarModule.h"
#include "Platform/Log.h"
#include "Platform/Modules.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QThreadPool>
#include <QTimeZone>

namespace Platform {

namespace {

using CalendarModule::Problem;

// The calendar server's client lives in a module of its own (Platform/EdsCalendarModule.cpp).
struct Functions {
    CalendarModule::OpenFn open = nullptr;
    CalendarModule::CloseFn close = nullptr;
    CalendarModule::SettledFn settled = nullptr;
    CalendarModule::EventsFn events = nullptr;
    CalendarModule::CalendarsFn calendars = nullptr;

    bool complete() const { return open && close && settled && events && calendars; }
};

const Functions& functions()
{
    static const Functions loaded = [] {
        const QString module = QStringLiteral("quillmere-calendar");
        const QString purpose = QStringLiteral("read the desktop's calendars");
        Functions f;
        f.open = Modules::function<CalendarModule::OpenFn>(module, "quillmere_calendar_open", purpose);
        f.close = Modules::function<CalendarModule::CloseFn>(module, "quillmere_calendar_close", purpose);
        f.settled = Modules::function<CalendarModule::SettledFn>(module, "quillmere_calendar_settled", purpose);
        f.events = Modules::function<CalendarModule::EventsFn>(module, "quillmere_calendar_events", purpose);
        f.calendars = Modules::function<CalendarModule::CalendarsFn>(module, "quillmere_calendar_calendars", purpose);
        return f;
    }();
    return loaded;
}

QString lineOf(Problem problem, const QString& subject, const QString& reason)
{
    switch (problem) {
    case Problem::ServerSilent:
        return QStringLiteral("Cannot read the desktop's calendars because the calendar server did not answer: %1")
            .arg(reason);
    case Problem::UnknownZone:
        return QStringLiteral("Cannot give the calendar server the time zone %1, so it reads all-day events in UTC")
            .arg(subject);
    case Problem::CannotConnect:
        return QStringLiteral("Cannot read the calendar %1 because %2")
            .arg(Log::escaped(subject), Log::escaped(reason));
    case Problem::CannotFollow:
        return QStringLiteral("Cannot follow changes of the calendar %1 because %2")
            .arg(Log::escaped(subject), Log::escaped(reason));
    case Problem::CannotRead:
        return QStringLiteral("Cannot read the events of the calendar %1 because %2")
            .arg(Log::escaped(subject), Log::escaped(reason));
    }
    return {};
}

} // namespace

struct EdsCalendarSource::Private {
    void* client = nullptr;
    CalendarAccess access = CalendarAccess::NotDetermined;
    bool changePending = false;
    // Held only by the source: the loading thread's answer finds out through it whether the
    // source is still there.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

bool EdsCalendarSource::isAvailable(const QDBusConnection& bus)
{
    const QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names || !names->isServiceRegistered(QString::fromLatin1(kRegistryService)).value())
        return false;
    // libecal answers through GLib's main loop, which Qt runs only with its GLib dispatcher.
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib")) {
        Log::info(QStringLiteral("Cannot read the desktop's calendar server because Qt runs without its GLib "
                                 "event loop (QT_NO_GLIB is set)"));
        return false;
    }
    return true;
}

EdsCalendarSource::EdsCalendarSource(QObject* parent) : CalendarSource(parent), d(std::make_unique<Private>())
{
    // The source is made during the launch: the module is loaded once the launch has run, on
    // a thread of the pool (mapping its libraries takes a while), and the registry answers
    // later anyway.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QThreadPool::globalInstance()->start([this, alive = std::weak_ptr<bool>(d->alive)] {
                functions();
                // Back on the GUI thread, where the source is also destroyed.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [this, alive] {
                        if (alive.lock())
                            connectToServer();
                    },
                    Qt::QueuedConnection);
            });
        },
        Qt::QueuedConnection);
}

EdsCalendarSource::~EdsCalendarSource()
{
    if (d->client)
        functions().close(d->client);
}

void EdsCalendarSource::connectToServer()
{
    const Functions& f = functions();
    if (!f.complete()) {
        // The module said why in one line.
        d->access = CalendarAccess::Denied;
        Q_EMIT accessChanged();
        return;
    }
    CalendarModule::Callbacks callbacks;
    callbacks.accessChanged = [this](CalendarAccess access) {
        d->access = access;
        Q_EMIT accessChanged();
    };
    callbacks.changed = [this] {
        if (d->changePending)
            return;
        d->changePending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                d->changePending = false;
                Q_EMIT changed();
            },
            Qt::QueuedConnection);
    };
    callbacks.problem = [](Problem problem, const QString& subject, const QString& reason) {
        Log::info(lineOf(problem, subject, reason));
    };
    const QByteArray zoneId = QTimeZone::systemTimeZoneId();
    d->client = f.open(&callbacks, &zoneId);
}

CalendarAccess EdsCalendarSource::access() const
{
    return d->access;
}

bool EdsCalendarSource::isSettled() const
{
    return d->client && functions().settled(d->client);
}

QList<CalendarEvent> EdsCalendarSource::events(const QDateTime& from, const QDateTime& to)
{
    QList<CalendarEvent> out;
    if (d->access != CalendarAccess::FullAccess || !d->client)
        return out;
    // The server matches floating times and all-day events in its own zone, whatever the
    // client's: ask for a day more on both sides (no zone is further from UTC) and clip.
    constexpr qint64 kDay = 24 * 3600;
    functions().events(d->client, from.toSecsSinceEpoch() - kDay, to.toSecsSinceEpoch() + kDay, &out);
    return clipAndSort(std::move(out), from, to);
}

QList<CalendarInfo> EdsCalendarSource::calendars() const
{
    QList<CalendarInfo> list;
    if (d->client)
        functions().calendars(d->client, &list);
    return list;
}

} // namespace Platform
