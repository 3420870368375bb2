/*
 * Turns the loosely typed values that media players publish over D-Bus into plain ones, and works
 * out where a track stands at a given moment. Metadata goes through small readers that peel off
 * variant wrappers and then accept just the types they name, so a value of another type ends up
 * empty or zero instead of being converted. The position is computed on demand from the last
 * reading, and the lookup by bus name scans whatever players() returns.
 */
#include "Platform/MediaPlayers.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {
// Values read off the bus come wrapped: a variant in a variant, or an unread argument.
QVariant unwrap(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<QString> text(const QVariant& raw)
{
    // The type is checked because QVariant::toString() would also turn a number into text. Object
    // paths are a D-Bus type of their own, so they need their own branch.
    const QVariant value = unwrap(raw);
    if (value.userType() == QMetaType::QString)
        return value.toString();
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return std::nullopt;
}

QStringList texts(const QVariant& raw)
{
    const QVariant value = unwrap(raw);
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        // "as" is D-Bus's signature for an array of strings; it is checked before anything is
        // extracted from the argument.
        if (argument.currentSignature() == QLatin1String("as"))
            return qdbus_cast<QStringList>(argument);
        return {};
    }
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList();
    // Some players send a single artist as a plain string.
    if (value.userType() == QMetaType::QString)
        return value.toString().isEmpty() ? QStringList() : QStringList{value.toString()};
    return {};
}

std::optional<double> number(const QVariant& raw)
{
    const QVariant value = unwrap(raw);
    switch (value.userType()) {
    case QMetaType::LongLong: return double(value.toLongLong());
    case QMetaType::ULongLong: return double(value.toULongLong());
    case QMetaType::Int: return double(value.toInt());
    case QMetaType::UInt: return double(value.toUInt());
    case QMetaType::Double: return value.toDouble();
    default: return std::nullopt;
    }
}

QUrl toUrl(const QVariant& raw)
{
    const auto value = text(raw);
    if (!value || value->isEmpty())
        return {};
    const QUrl parsed(*value, QUrl::StrictMode);
    return parsed.isValid() && !parsed.scheme().isEmpty() ? parsed : QUrl();
}
} // namespace

std::optional<PlaybackStatus> playbackStatusFromString(const QString& text)
{
    if (text == QLatin1String("Playing"))
        return PlaybackStatus::playing;
    if (text == QLatin1String("Paused"))
        return PlaybackStatus::paused;
    if (text == QLatin1String("Stopped"))
        return PlaybackStatus::stopped;
    return std::nullopt;
}

QString toString(PlaybackStatus status)
{
    switch (status) {
    case PlaybackStatus::playing: return QStringLiteral("Playing");
    case PlaybackStatus::paused: return QStringLiteral("Paused");
    case PlaybackStatus::stopped: return QStringLiteral("Stopped");
    }
    return {};
}

MediaTrack MediaTrack::fromMetadata(const QVariantMap& metadata)
{
    MediaTrack track;
    track.trackId = text(metadata.value(QStringLiteral("mpris:trackid"))).value_or(QString());
    track.title = text(metadata.value(QStringLiteral("xesam:title"))).value_or(QString());
    track.artists = texts(metadata.value(QStringLiteral("xesam:artist")));
    track.album = text(metadata.value(QStringLiteral("xesam:album"))).value_or(QString());
    // Microseconds; a negative or absurd length means none.
    const double micros = number(metadata.value(QStringLiteral("mpris:length"))).value_or(0);
    // 215000000 becomes 215 seconds. The 0 used for a missing length also switches off the upper
    // limit in positionAt().
    track.length = std::isfinite(micros) && micros > 0 ? micros / 1e6 : 0;
    track.artUrl = toUrl(metadata.value(QStringLiteral("mpris:artUrl")));
    track.url = toUrl(metadata.value(QStringLiteral("xesam:url")));
    return track;
}

// Read as 10 at uptime 100 with rate 1.5, the position at uptime 104 is 10 + 1.5 * 4 = 16, or 15
// if the track is 15 long.
double MediaPlayerState::positionAt(double uptime) const
{
    double at = position;
    if (status == PlaybackStatus::playing)
        at += rate * std::max(0.0, uptime - positionUptime);
    // Comes before the length limit because std::min would let a NaN through; a negative rate can
    // also take the sum below zero.
    if (!std::isfinite(at) || at < 0)
        at = 0;
    if (track.length > 0)
        at = std::min(at, track.length);
    return at;
}

std::optional<MediaPlayerState> MediaPlayers::player(const QString& busName) const
{
    // The match is returned as a copy, so it does not follow later changes of the player.
    for (const MediaPlayerState& state : players()) {
        if (state.busName == busName)
            return state;
    }
    return std::nullopt;
}

} // namespace Platform
