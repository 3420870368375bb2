/*
 * Keeps a list of the media players on a D-Bus connection and sends them commands. Names come from
 * listNames() at the start and from onOwnerChanged() afterwards; both lead to track(), which adds
 * an entry and starts its first reads, and readFinished() announces the entry when its count runs
 * out. Property signals, seeks and position reads then pass through apply() into the entry's
 * state. Replies to reads carry the entry's name and generation, so a late one cannot touch a
 * successor. Whatever players() reads is written under m_mutex, and signals are emitted after it
 * is released.
 */
#include "Platform/MprisPlayers.h"

#include "Platform/Clock.h"
#include "Platform/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <cmath>

namespace Platform {

namespace {
const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
constexpr int kTimeoutMs = 5000;
// The largest position in seconds whose microseconds still fit the bus's 64-bit integer.
constexpr double kMaxSeconds = 9.2e12;

// Variants can be nested on D-Bus, so wrappers are peeled off until something else appears. A
// value that is not wrapped comes back as it is.
QVariant unwrap(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

QVariantMap variantMap(const QVariant& raw)
{
    // A map nested inside a variant arrives as a QDBusArgument that is still to be demarshalled,
    // which toMap() cannot convert. An ordinary map takes the second way out, and any other type
    // gives an empty map there.
    const QVariant value = unwrap(raw);
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

std::optional<bool> boolean(const QVariant& raw)
{
    // The type is checked because toBool() would also turn numbers and strings into an answer. An
    // empty result lets apply() tell "no usable value" from false.
    const QVariant value = unwrap(raw);
    if (value.userType() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

// A D-Bus object path: "/" or "/"-separated names of [A-Za-z0-9_].
bool isObjectPath(const QString& path)
{
    if (path == QLatin1String("/"))
        return true;
    // Turns away an empty string, "a/b", "/a/" and "/a//b". What passes still has its characters
    // checked below, so "/track/1" is accepted and "/track-1" is not.
    if (!path.startsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('/')) || path.contains(QLatin1String("//")))
        return false;
    for (const QChar c : path) {
        const ushort u = c.unicode();
        const bool ok =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '/';
        if (!ok)
            return false;
    }
    return true;
}

QString methodName(MediaCommand command)
{
    switch (command) {
    case MediaCommand::playPause:
        return QStringLiteral("PlayPause");
    case MediaCommand::play:
        return QStringLiteral("Play");
    case MediaCommand::pause:
        return QStringLiteral("Pause");
    case MediaCommand::next:
        return QStringLiteral("Next");
    case MediaCommand::previous:
        return QStringLiteral("Previous");
    }
    return {};
}
} // namespace

MprisPlayers::MprisPlayers(const QDBusConnection& bus, Clock& clock, QObject* parent)
    : MediaPlayers(parent), m_bus(bus), m_clock(clock)
{
    // On this way out m_watcher stays null and the list stays empty, so later commands end in
    // call() with a log line.
    if (!m_bus.isConnected()) {
        Log::info(QStringLiteral("Cannot follow media players because there is no session bus"));
        return;
    }
    // A pattern ending in ".*" never fires here; the bare prefix with "*" watches the namespace.
    m_watcher = new QDBusServiceWatcher(QStringLiteral("org.mpris.MediaPlayer2*"), m_bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &MprisPlayers::onOwnerChanged);
    // Signals come from the owner's unique name; one rule for every player, matched by sender.
    m_bus.connect(QString(), kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QDBusMessage)));
    m_bus.connect(QString(), kPath, kPlayer, QStringLiteral("Seeked"), this, SLOT(onSeeked(QDBusMessage)));
    // Comes after the watch and the signal connections: a player that appears while the list is
    // under way is then seen by the watcher. One that is seen both ways is sorted out by find()
    // and track().
    listNames();
}

MprisPlayers::~MprisPlayers()
{
    if (!m_bus.isConnected())
        return;
    m_bus.disconnect(QString(), kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(onPropertiesChanged(QDBusMessage)));
    m_bus.disconnect(QString(), kPath, kPlayer, QStringLiteral("Seeked"), this, SLOT(onSeeked(QDBusMessage)));
}

QList<MediaPlayerState> MprisPlayers::players() const
{
    // Works on copies made under the lock, so the result stays usable whatever happens to
    // m_entries later. Entries whose first reads are still out are left out, in step with
    // playerAdded not having been emitted for them.
    QMutexLocker lock(&m_mutex);
    QList<MediaPlayerState> ready;
    for (const Entry& entry : m_entries) {
        if (entry.ready)
            ready.append(entry.state);
    }
    return ready;
}

void MprisPlayers::listNames()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, QStringLiteral("ListNames"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError()) {
            Log::info(
                QStringLiteral("Cannot list media players because %1").arg(Log::escaped(reply.error().message())));
            return;
        }
        for (const QString& name : reply.value()) {
            // The watcher may have reported a name while this reply was on its way; such a name
            // already has its entry.
            if (!name.startsWith(kPrefix) || find(name))
                continue;
            // ListNames gives names without owners, but entries need the unique name of the
            // connection: calls are addressed to it and signals are matched by it.
            QDBusMessage ownerCall =
                QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, QStringLiteral("GetNameOwner"));
            ownerCall << name;
            auto* owner = new QDBusPendingCallWatcher(m_bus.asyncCall(ownerCall, kTimeoutMs), this);
            connect(owner, &QDBusPendingCallWatcher::finished, this, [this, name](QDBusPendingCallWatcher* o) {
                o->deleteLater();
                QDBusPendingReply<QString> ownerReply = *o;
                // A name that went meanwhile has no owner; the watcher saw it go.
                if (!ownerReply.isError())
                    track(name, ownerReply.value());
            });
        }
    });
}

void MprisPlayers::onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner)
{
    // The watched pattern lacks the final dot of kPrefix, so a name that is no player's can get
    // this far.
    if (!name.startsWith(kPrefix))
        return;
    Q_UNUSED(oldOwner);
    // The bus reports a released name as one whose new owner is empty.
    if (newOwner.isEmpty())
        forget(name);
    else
        track(name, newOwner);
}

void MprisPlayers::track(const QString& busName, const QString& owner)
{
    if (const Entry* existing = find(busName)) {
        // Makes a second report of the same name and owner harmless, such as one from the watcher
        // followed by one from listNames().
        if (existing->state.owner == owner)
            return;
        // Another process took the name over: it is another player.
        forget(busName);
    }
    // Some players publish a second name on the same connection: one player, listed once.
    if (!namesOwnedBy(owner).isEmpty())
        return;
    Entry entry;
    entry.state.busName = busName;
    entry.state.owner = owner;
    // The number is never given to two entries of this object. A player that quits and returns
    // under the same name gets a new one, and replies meant for its earlier entry no longer find a
    // match.
    entry.generation = m_nextGeneration++;
    // Must equal the number of reads started at the end of this function. readFinished() counts it
    // down from 3 and announces the player at 0; with a higher number here the player would never
    // be announced.
    entry.waiting = 3;
    const quint64 generation = entry.generation;
    {
        // The entry has to be in the list before the reads start, because readAll() and readPid()
        // look it up by name and generation and send nothing when it is absent.
        QMutexLocker lock(&m_mutex);
        m_entries.append(entry);
    }
    readAll(busName, generation, kRoot);
    readAll(busName, generation, kPlayer);
    readPid(busName, generation);
}

void MprisPlayers::forget(const QString& busName)
{
    // Remembered so that the signal can go out after the lock is released: a slot that calls
    // players() would otherwise wait for a mutex its own thread holds. A player that was never
    // announced goes without a signal.
    bool wasReady = false;
    {
        QMutexLocker lock(&m_mutex);
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).state.busName == busName) {
                wasReady = m_entries.at(i).ready;
                m_entries.removeAt(i);
                break;
            }
        }
    }
    if (wasReady)
        emit playerRemoved(busName);
}

MprisPlayers::Entry* MprisPlayers::find(const QString& busName)
{
    // The returned pointer leads into m_entries and holds only until an entry is added or removed.
    // Callbacks therefore search again instead of keeping a pointer across a call to the bus.
    for (Entry& entry : m_entries) {
        if (entry.state.busName == busName)
            return &entry;
    }
    return nullptr;
}

MprisPlayers::Entry* MprisPlayers::find(const QString& busName, quint64 generation)
{
    Entry* entry = find(busName);
    return entry && entry->generation == generation ? entry : nullptr;
}

QList<QString> MprisPlayers::namesOwnedBy(const QString& owner) const
{
    // track() refuses a second entry for the same owner, so there is at most one name here. An
    // unknown owner gives an empty list, which is how signals from strangers are dropped.
    QList<QString> names;
    for (const Entry& entry : m_entries) {
        if (entry.state.owner == owner)
            names.append(entry.state.busName);
    }
    return names;
}

void MprisPlayers::readAll(const QString& busName, quint64 generation, const QString& interface)
{
    const Entry* entry = find(busName, generation);
    if (!entry)
        return;
    // Addressed to the owner's unique name and not to busName: if another process takes the name
    // over meanwhile, it cannot answer in place of the one this entry stands for.
    QDBusMessage call =
        QDBusMessage::createMethodCall(entry->state.owner, kPath, kProperties, QStringLiteral("GetAll"));
    call << interface;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, busName, generation, interface](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                QDBusPendingReply<QVariantMap> reply = *w;
                Entry* entry = find(busName, generation);
                if (!entry)
                    return;
                // A failed read of the root interface only costs details such as the identity, so
                // it still goes on to readFinished() and counts as done. A failed read of the
                // player interface drops the entry.
                if (reply.isError()) {
                    Log::info(QStringLiteral("Cannot read the media player %1 because %2")
                                  .arg(Log::escaped(busName), Log::escaped(reply.error().message())));
                    // Without its player state a name is no usable player.
                    if (interface == kPlayer) {
                        forget(busName);
                        return;
                    }
                } else {
                    const QVariantMap values = reply.value();
                    QMutexLocker lock(&m_mutex);
                    // QVariantMap iterates in key order, so Metadata comes before Position. On the
                    // first read a new track sets the position to 0 and the reported position then
                    // replaces it; the other way round the reported value would be lost.
                    for (auto it = values.cbegin(); it != values.cend(); ++it)
                        apply(entry->state, it.key(), it.value());
                }
                readFinished(busName, generation);
            });
}

void MprisPlayers::readPid(const QString& busName, quint64 generation)
{
    const Entry* entry = find(busName, generation);
    if (!entry)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                       QStringLiteral("GetConnectionUnixProcessID"));
    call << entry->state.owner;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, busName, generation](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<uint> reply = *w;
        Entry* entry = find(busName, generation);
        if (!entry)
            return;
        // A bus that cannot say leaves the process unknown; the player still counts.
        if (!reply.isError()) {
            QMutexLocker lock(&m_mutex);
            entry->state.pid = reply.value();
        }
        readFinished(busName, generation);
    });
}

void MprisPlayers::readFinished(const QString& busName, quint64 generation)
{
    Entry* entry = find(busName, generation);
    if (!entry)
        return;
    // A ready player gets here when it is read again after onPropertiesChanged() found invalidated
    // values. Its count is no longer touched, and the result is announced as a change.
    if (entry->ready) {
        emit playerChanged(busName);
        return;
    }
    if (--entry->waiting > 0)
        return;
    {
        // players() tests this flag from other threads. The lock ends before the signal, so that a
        // slot may call players().
        QMutexLocker lock(&m_mutex);
        entry->ready = true;
    }
    emit playerAdded(busName);
}

void MprisPlayers::apply(MediaPlayerState& state, const QString& property, const QVariant& raw)
{
    // Callers hold m_mutex, so nothing in here may take it again or emit a signal. Further reads
    // of the position are put off through refreshLater().
    const QVariant value = unwrap(raw);
    const double now = m_clock.uptime();
    // The position runs from the last reading; status and rate changes start a new one.
    auto rebase = [&] {
        state.position = state.positionAt(now);
        state.positionUptime = now;
    };
    if (property == QLatin1String("Identity")) {
        state.identity = value.toString();
    } else if (property == QLatin1String("DesktopEntry")) {
        state.desktopEntry = value.toString();
    } else if (property == QLatin1String("CanRaise")) {
        state.canRaise = value.toBool();
    } else if (property == QLatin1String("PlaybackStatus")) {
        const QString text = value.toString();
        const auto status = playbackStatusFromString(text);
        if (!status) {
            // Each unknown text is logged once for each bus name. The set is not cleared when a
            // player leaves, so a restart under the same name does not repeat the line.
            if (!m_reportedStatus.contains(state.busName + text)) {
                m_reportedStatus.insert(state.busName + text);
                Log::info(QStringLiteral("Media player %1 reports an unknown status \"%2\"")
                              .arg(Log::escaped(state.busName), Log::escaped(text)));
            }
            // The status known so far stays in force.
            return;
        }
        // Has to run before the new status is stored, because the time up to now passed under the
        // old one. The same order holds for the rate below.
        rebase();
        const bool changed = state.status != *status;
        state.status = *status;
        // Where the player stopped or started is its own word, not our estimate.
        if (changed)
            refreshLater(state.busName);
    } else if (property == QLatin1String("Metadata")) {
        const MediaTrack track = MediaTrack::fromMetadata(variantMap(value));
        // One difference among the three is enough. An update that leaves all of them alone, such
        // as one that only adds other details to the same track, does not send the position back
        // to 0.
        const bool newTrack =
            track.trackId != state.track.trackId || track.url != state.track.url || track.title != state.track.title;
        state.track = track;
        if (newTrack) {
            // The player tells no jump to the start of a new track; read it.
            state.position = 0;
            state.positionUptime = now;
            refreshLater(state.busName);
        }
    } else if (property == QLatin1String("Position")) {
        bool ok = false;
        const qlonglong micros = value.toLongLong(&ok);
        if (ok) {
            // The bus counts in microseconds: 2500000 becomes 2.5 s, and a negative value becomes
            // 0. A value that is no number leaves the last reading as it was.
            state.position = std::max(0.0, micros / 1e6);
            state.positionUptime = now;
        }
    } else if (property == QLatin1String("Rate")) {
        const double rate = value.toDouble();
        // A rate of zero, a negative one, infinity or NaN is ignored, and the previous rate stays.
        if (std::isfinite(rate) && rate > 0) {
            rebase();
            state.rate = rate;
        }
    } else if (property == QLatin1String("Shuffle")) {
        // A value that is no boolean empties this field, whereas the flags below keep their old
        // value in that case.
        state.shuffle = boolean(value);
    } else if (const auto flag = boolean(value)) {
        if (property == QLatin1String("CanControl"))
            state.canControl = *flag;
        else if (property == QLatin1String("CanPlay"))
            state.canPlay = *flag;
        else if (property == QLatin1String("CanPause"))
            state.canPause = *flag;
        else if (property == QLatin1String("CanGoNext"))
            state.canGoNext = *flag;
        else if (property == QLatin1String("CanGoPrevious"))
            state.canGoPrevious = *flag;
        else if (property == QLatin1String("CanSeek"))
            state.canSeek = *flag;
    }
}

void MprisPlayers::onPropertiesChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    // The signal carries the interface, the changed values and the names of invalidated
    // properties. The first two are required here; a missing third counts as nothing invalidated.
    if (args.size() < 2)
        return;
    const QString interface = args.at(0).toString();
    // Other interfaces on the same object path send this signal too, and their properties have no
    // place in the state.
    if (interface != kRoot && interface != kPlayer)
        return;
    const QVariantMap changedValues = variantMap(args.at(1));
    const QStringList invalidated = args.size() > 2 ? qdbus_cast<QStringList>(args.at(2)) : QStringList();
    for (const QString& busName : namesOwnedBy(message.service())) {
        // Not null, since the name was taken from m_entries just before on the same thread.
        Entry* entry = find(busName);
        {
            QMutexLocker lock(&m_mutex);
            for (auto it = changedValues.cbegin(); it != changedValues.cend(); ++it)
                apply(entry->state, it.key(), it.value());
        }
        // A player that only says which values changed is read again.
        if (!invalidated.isEmpty())
            readAll(busName, entry->generation, interface);
        // Values that arrive before the first reads are done are stored but not announced. When
        // there are only invalidated names, the signal waits for the new read and comes from
        // readFinished().
        if (entry->ready && !changedValues.isEmpty())
            emit playerChanged(busName);
    }
}

void MprisPlayers::onSeeked(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.isEmpty())
        return;
    for (const QString& busName : namesOwnedBy(message.service())) {
        Entry* entry = find(busName);
        {
            QMutexLocker lock(&m_mutex);
            // Seeked carries nothing but the new position in microseconds, so it takes the same
            // way as a Position property, with the same conversion and the same fresh time stamp.
            apply(entry->state, QStringLiteral("Position"), args.at(0));
        }
        if (entry->ready)
            emit playerChanged(busName);
    }
}

void MprisPlayers::refreshLater(const QString& busName)
{
    // Not from inside apply(): it runs with the lock held and while a reply is read.
    QMetaObject::invokeMethod(
        this, [this, busName] { refreshPosition(busName); }, Qt::QueuedConnection);
}

void MprisPlayers::refreshPosition(const QString& busName)
{
    const Entry* entry = find(busName);
    if (!entry)
        return;
    const quint64 generation = entry->generation;
    QDBusMessage call = QDBusMessage::createMethodCall(entry->state.owner, kPath, kProperties, QStringLiteral("Get"));
    // MPRIS players send no PropertiesChanged for Position, so the value has to be asked for.
    call << kPlayer << QStringLiteral("Position");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, busName, generation](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *w;
        Entry* entry = find(busName, generation);
        // Players without a position answer an error; the estimate stays.
        if (!entry || reply.isError())
            return;
        {
            QMutexLocker lock(&m_mutex);
            apply(entry->state, QStringLiteral("Position"), reply.value().variant());
        }
        if (entry->ready)
            emit playerChanged(busName);
    });
}

void MprisPlayers::call(const QString& busName, const QString& method, const QVariantList& arguments,
                        const QString& interface)
{
    // The way out for every command. The reply serves only to log a failure; the state here
    // changes when the player itself reports something.
    const Entry* entry = find(busName);
    if (!entry || !entry->ready) {
        Log::info(QStringLiteral("Cannot send %1 to %2 because no such player is running")
                      .arg(method, Log::escaped(busName)));
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(entry->state.owner, kPath, interface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [busName, method](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (w->isError())
            Log::info(QStringLiteral("Cannot send %1 to %2 because %3")
                          .arg(method, Log::escaped(busName), Log::escaped(w->error().message())));
    });
}

void MprisPlayers::send(const QString& busName, MediaCommand command)
{
    call(busName, methodName(command), {}, kPlayer);
}

void MprisPlayers::setPosition(const QString& busName, const QString& trackId, double seconds)
{
    // Checked before llround(), whose result is unspecified for NaN and for values beyond its
    // range. The upper limit gives 9.2e18 microseconds, just below the 64-bit maximum of about
    // 9.22e18.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds) {
        Log::info(QStringLiteral("Cannot move %1 to %2 s because that is no position")
                      .arg(Log::escaped(busName))
                      .arg(seconds));
        return;
    }
    if (!isObjectPath(trackId) || trackId == QLatin1String("/org/mpris/MediaPlayer2/TrackList/NoTrack")) {
        Log::info(QStringLiteral("Cannot move %1 because it names no track").arg(Log::escaped(busName)));
        return;
    }
    // The track goes along so that the player can ignore a request for one that is no longer
    // current. Seconds become whole microseconds: 12.5 is sent as 12500000.
    call(busName, QStringLiteral("SetPosition"),
         {QVariant::fromValue(QDBusObjectPath(trackId)), qlonglong(std::llround(seconds * 1e6))}, kPlayer);
}

void MprisPlayers::seek(const QString& busName, double offsetSeconds)
{
    // Negative offsets are valid and move backwards, so the limit applies to the absolute value:
    // -5 is sent as -5000000.
    if (!std::isfinite(offsetSeconds) || std::abs(offsetSeconds) > kMaxSeconds) {
        Log::info(QStringLiteral("Cannot move %1 by %2 s because that is no offset")
                      .arg(Log::escaped(busName))
                      .arg(offsetSeconds));
        return;
    }
    call(busName, QStringLiteral("Seek"), {qlonglong(std::llround(offsetSeconds * 1e6))}, kPlayer);
}

void MprisPlayers::raise(const QString& busName)
{
    call(busName, QStringLiteral("Raise"), {}, kRoot);
}

void MprisPlayers::setShuffle(const QString& busName, bool on)
{
    // Shuffle is a property and not a method, so it is written through the Properties interface.
    // Set expects a variant as its third argument; a bare bool would give the message another
    // signature.
    call(busName, QStringLiteral("Set"), {kPlayer, QStringLiteral("Shuffle"), QVariant::fromValue(QDBusVariant(on))},
         kProperties);
}

} // namespace Platform
