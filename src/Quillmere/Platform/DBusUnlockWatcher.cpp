/*
 * Turns signals from two screensaver services and from logind into one unlocked() signal. start()
 * subscribes to the screensavers, then asks logind for this process's session and subscribes to
 * its Unlock. Alongside, trackOwner() keeps the current bus owner of each service name in
 * m_owners. The slots check a signal's path and sender before they call report(), which folds
 * repeats into one. Replies arrive asynchronously, so a service's signals count only once its
 * owner is known.
 */
#include "Platform/DBusUnlockWatcher.h"

#include "App/Log.h"
#include "Platform/Clock.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <unistd.h>

namespace Platform {

namespace {
const QString kFreedesktop = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kFreedesktopPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kGnome = QStringLiteral("org.gnome.ScreenSaver");
const QString kGnomePath = QStringLiteral("/org/gnome/ScreenSaver");
const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kLoginPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kActiveChanged = QStringLiteral("ActiveChanged");
// One unlock often reaches us from more than one service.
constexpr double kSameUnlock = 1.0;

// True for ActiveChanged(false) alone. The type is checked because QVariant would also turn other
// values, such as 0 or an empty string, into false.
bool deactivated(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    return args.size() == 1 && args.first().userType() == QMetaType::Bool && !args.first().toBool();
}
} // namespace

DBusUnlockWatcher::DBusUnlockWatcher(const QDBusConnection& sessionBus, const QDBusConnection& systemBus,
                                     Clock& clock, QObject* parent)
    : UnlockWatcher(parent), m_session(sessionBus), m_system(systemBus), m_clock(clock)
{
}

void DBusUnlockWatcher::start()
{
    // A second start() would add another set of watchers and queries.
    if (m_started)
        return;
    m_started = true;
    if (m_session.isConnected()) {
        m_session.connect(kFreedesktop, kFreedesktopPath, kFreedesktop, kActiveChanged, this,
                          SLOT(onFreedesktopActive(QDBusMessage)));
        m_session.connect(kGnome, kGnomePath, kGnome, kActiveChanged, this, SLOT(onGnomeActive(QDBusMessage)));
        trackOwner(m_session, kFreedesktop);
        trackOwner(m_session, kGnome);
    } else {
        Log::info(QStringLiteral("Cannot see unlocks from the screensaver because there is no session bus"));
    }
    if (m_system.isConnected())
        findSession();
    else
        Log::info(QStringLiteral("Cannot see unlocks from logind because there is no system bus"));
}

void DBusUnlockWatcher::trackOwner(QDBusConnection& bus, const QString& name)
{
    // Set up before the owner is asked for, so that a change between the two is not missed.
    auto* watcher = new QDBusServiceWatcher(name, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    // When a service leaves the bus its new owner is empty. That is stored as well, so fromOwner()
    // refuses its signals until another owner appears.
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString& service, const QString&, const QString& owner) { m_owners[service] = owner; });
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("GetNameOwner"));
    call << name;
    // The answer for logind must not count towards the log line about a missing screensaver.
    const bool screensaver = name != kLogin;
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, name, screensaver](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QString> reply = *w;
        // An owner change seen meanwhile is newer than this answer.
        if (!reply.isError() && !m_owners.contains(name))
            m_owners[name] = reply.value();
        if (!screensaver)
            return;
        // The line is logged only when neither name has an owner: two errors count 1, 2. A success
        // sets 100, so an error after it gives 101 and an error before it is overwritten; neither
        // way reaches 2.
        if (!reply.isError())
            m_screensaverAnswers = 100;
        else if (++m_screensaverAnswers == 2)
            Log::info(QStringLiteral("Cannot see unlocks from the screensaver because none is running yet"));
    });
}

void DBusUnlockWatcher::findSession()
{
    // Our own session: the one logind names in the environment, else the one holding this process.
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusMessage call = id.isEmpty()
        ? QDBusMessage::createMethodCall(kLogin, kLoginPath, kManager, QStringLiteral("GetSessionByPID"))
        : QDBusMessage::createMethodCall(kLogin, kLoginPath, kManager, QStringLiteral("GetSession"));
    // The argument types differ: GetSessionByPID takes an unsigned number, GetSession the id as a
    // string.
    if (id.isEmpty())
        call << uint(::getpid());
    else
        call << id;
    trackOwner(m_system, kLogin);
    auto* pending = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            Log::info(QStringLiteral("Cannot see unlocks from logind because it does not answer for this session (%1)")
                          .arg(reply.error().message()));
            // Without a session Unlock is not subscribed to; the screensaver signals go on
            // working.
            return;
        }
        // Stored before the subscription, because onSessionUnlock() compares each signal's path
        // with it.
        m_sessionPath = reply.value().path();
        m_system.connect(kLogin, m_sessionPath, kSession, QStringLiteral("Unlock"), this,
                         SLOT(onSessionUnlock(QDBusMessage)));
    });
}

bool DBusUnlockWatcher::fromOwner(const QDBusMessage& message, const QString& name)
{
    // The bus already filters on the name; this also holds while an owner change is on its way.
    const QString owner = m_owners.value(name);
    return !owner.isEmpty() && message.service() == owner;
}

void DBusUnlockWatcher::onFreedesktopActive(const QDBusMessage& message)
{
    if (message.path() == kFreedesktopPath && deactivated(message) && fromOwner(message, kFreedesktop))
        report();
}

void DBusUnlockWatcher::onGnomeActive(const QDBusMessage& message)
{
    if (message.path() == kGnomePath && deactivated(message) && fromOwner(message, kGnome))
        report();
}

// Unlike ActiveChanged, Unlock has no on or off value to check: its arrival is the unlock.
void DBusUnlockWatcher::onSessionUnlock(const QDBusMessage& message)
{
    if (message.path() == m_sessionPath && fromOwner(message, kLogin))
        report();
}

void DBusUnlockWatcher::report()
{
    const double now = m_clock.uptime();
    // With unlocks at 10.0, 10.8 and 11.2 the second is dropped and the third reported: a dropped
    // one does not move m_lastUnlock, so the span runs from the last one reported. The initial -1
    // lets the first one through.
    if (m_lastUnlock >= 0 && now - m_lastUnlock < kSameUnlock)
        return;
    m_lastUnlock = now;
    emit unlocked();
}

} // namespace Platform
