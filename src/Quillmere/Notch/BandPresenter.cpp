/*
 * Turns the closed band's state into plain values for the view: the pieces on each side of a
 * toast, a timer's text and share, and sizes, angles and tone names for the small indicators. The
 * clock is read in one place, where the QML form of `timerFace` needs the current time to pick a
 * timer. That form converts its variant list to `CountdownTimer` values and hands them to the
 * static form, which goes through `soonest` and `remainingOf`. `toastFace` builds its sides from
 * the small piece helpers, and `values` wraps them for QML.
 */
#include "Notch/BandPresenter.h"

#include "Notch/BandWidths.h"
#include "Notch/ClosedActivity.h"
#include "Platform/Clock.h"
#include "Platform/QmlInstances.h"

#include <QMetaProperty>
#include <QMetaType>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int kMedium = 500;
constexpr int kSemibold = 600;

const QString kWhite = QStringLiteral("white");
const QString kMuted = QStringLiteral("N.muted");
const QString kJoin = QStringLiteral("N.join");
const QString kDestructive = QStringLiteral("N.destructive");
const QString kHighlight = QStringLiteral("N.highlight");
const QString kTimer = QStringLiteral("N.timer");
const QString kAttention = QStringLiteral("Accent.attention");

BandPiece label(const QString& text, const QString& tone, double maxWidth = 0)
{
    BandPiece piece;
    piece.kind = QStringLiteral("label");
    piece.text = text;
    piece.tone = tone;
    piece.maxWidth = maxWidth;
    return piece;
}

BandPiece symbol(const QString& name, double size, int weight, const QString& tone, const QString& effect = {})
{
    BandPiece piece;
    piece.kind = QStringLiteral("symbol");
    piece.symbol = name;
    piece.size = size;
    piece.weight = weight;
    piece.tone = tone;
    piece.effect = effect;
    return piece;
}

BandPiece battery(double level, const QString& tone, bool charging)
{
    BandPiece piece;
    piece.kind = QStringLiteral("battery");
    piece.level = level;
    piece.tone = tone;
    piece.charging = charging;
    return piece;
}

BandPiece ofKind(const QString& kind)
{
    BandPiece piece;
    piece.kind = kind;
    return piece;
}

QString percentText(int percent)
{
    return QString::number(percent) + QLatin1Char('%');
}

QVariantList values(const QList<BandPiece>& pieces)
{
    QVariantList list;
    list.reserve(pieces.size());
    for (const BandPiece& piece : pieces)
        list.append(QVariant::fromValue(piece));
    return list;
}

// A paused timer keeps its stored seconds whatever `now` is. A running one counts to its end date:
// 1500 ms ahead gives 1.5, and a date already past gives 0.
double remainingOf(const CountdownTimer& timer, const QDateTime& now)
{
    if (timer.pausedRemaining)
        return *timer.pausedRemaining;
    return std::max(now.msecsTo(timer.endDate) / 1000.0, 0.0);
}

// Reads a field of a timer given as a map or as a gadget.
QVariant field(const QVariant& item, const char* name)
{
    if (item.metaType().id() == QMetaType::QVariantMap)
        return item.toMap().value(QLatin1String(name));
    // A gadget's property is found by name and read straight from the variant's data. A type
    // without a meta-object, or an unknown name, ends in an invalid QVariant, which the caller
    // converts to 0 or an invalid date.
    if (const QMetaObject* meta = item.metaType().metaObject()) {
        const int index = meta->indexOfProperty(name);
        if (index >= 0)
            return meta->property(index).readOnGadget(item.constData());
    }
    return {};
}

} // namespace

QVariantList ToastFace::leadingValues() const
{
    return values(leading);
}

QVariantList ToastFace::trailingValues() const
{
    return values(trailing);
}

double BandPresenter::sideCell(double earWidth)
{
    return std::max(earWidth - 6, 0.0);
}

// The two parts add up: a hovered notch band gets 8 + 6 = 14.
double BandPresenter::stackInset(bool hovering, bool notchStyle)
{
    return (hovering ? 8 : 0) + (notchStyle ? 6 : 0);
}

double BandPresenter::rowPaddingX(bool notchStyle)
{
    return notchStyle ? 6 : 8;
}

double BandPresenter::rowPaddingY(bool notchStyle)
{
    return notchStyle ? 6 : 5;
}

QString BandPresenter::bandKey(const QString& closed, const NotchToast& toast)
{
    // An unknown name counts as idle, and an invalid toast is passed on as none.
    const NotchState::Closed kind = NotchState::closedFromString(closed).value_or(NotchState::Closed::idle);
    return ClosedActivity::bandKey(kind, toast.isValid() ? std::optional<NotchToast>(toast) : std::nullopt);
}

QString BandPresenter::levelSymbol(NotchToast::LevelKind kind, double value, bool muted)
{
    if (kind == NotchToast::LevelKind::brightness)
        return value < 0.5 ? QStringLiteral("sun.min.fill") : QStringLiteral("sun.max.fill");
    // Muting wins over the value. The limits below are exclusive, so 0.34 already shows two waves
    // and 0.67 three.
    if (muted || value <= 0.001)
        return QStringLiteral("speaker.slash.fill");
    if (value < 0.34)
        return QStringLiteral("speaker.wave.1.fill");
    if (value < 0.67)
        return QStringLiteral("speaker.wave.2.fill");
    return QStringLiteral("speaker.wave.3.fill");
}

QString BandPresenter::levelSymbol(const QString& kind, double value, bool muted)
{
    const auto levelKind = NotchToast::levelKindFromString(kind);
    return levelKind ? levelSymbol(*levelKind, value, muted) : QString();
}

// Fills both sides for the kind the toast holds; a toast that matches none leaves the face at its
// defaults, with empty sides. `BandWidths::toastContentWidth` measures these same texts, so a
// word, piece or spacing changed here has to be changed there too, or the side area no longer fits
// it.
ToastFace BandPresenter::toastFace(const NotchToast& toast, bool hudPanel, double earWidth)
{
    ToastFace face;
    // Limits the texts that may be cut. A display name is measured at no more than 130, so
    // `toastEar` gives at most 150 for it and this limit is then 136.
    const double longest = std::max(earWidth - 14, 0.0);

    if (const auto* c = toast.as<NotchToast::Battery>()) {
        face.leading = {label(QStringLiteral("Low Battery"), kWhite)};
        face.trailing = {label(percentText(c->percent), kDestructive),
                         battery(c->percent / 100.0, kDestructive, false)};
        face.trailingSpacing = 6;
    } else if (const auto* c = toast.as<NotchToast::Charging>()) {
        face.leading = {label(QStringLiteral("Charging"), kWhite)};
        face.trailing = {label(percentText(c->percent), kJoin), battery(c->percent / 100.0, kJoin, true)};
        face.trailingSpacing = 6;
    } else if (const auto* c = toast.as<NotchToast::Bluetooth>()) {
        face.leading = {symbol(c->symbol, 16, kMedium, c->connected ? kWhite : kMuted)};
        if (c->connected) {
            // A device without a battery reading gets a full ring and its name alone as the
            // tooltip; at 40 percent the level is 0.4 and the tooltip ends in ": 40%".
            BandPiece ring = ofKind(QStringLiteral("ring"));
            ring.hasLevel = c->battery.has_value();
            ring.level = c->battery ? *c->battery / 100.0 : 1.0;
            ring.toolTip = c->battery ? c->name + QStringLiteral(": ") + percentText(*c->battery) : c->name;
            face.trailing = {ring};
        } else {
            face.trailing = {label(QStringLiteral("Disconnected"), kMuted, longest)};
        }
    } else if (const auto* c = toast.as<NotchToast::CapsLock>()) {
        face.leading = {symbol(c->on ? QStringLiteral("capslock.fill") : QStringLiteral("capslock"), 16, kSemibold,
                               c->on ? kJoin : kMuted, QStringLiteral("replace"))};
        face.trailing = {c->on ? label(QStringLiteral("On"), kJoin) : label(QStringLiteral("Off"), kMuted)};
    } else if (const auto* c = toast.as<NotchToast::Level>()) {
        // Symbol and value are set for both styles, because the panel style leaves the sides empty
        // and has just these to show. Muting sends the value to 0, so the bar agrees with the
        // crossed-out speaker.
        face.levelSymbol = levelSymbol(c->kind, c->value, c->muted);
        face.levelValue = c->muted ? 0 : c->value;
        face.levelRow = hudPanel;
        if (!hudPanel) {
            face.leading = {symbol(face.levelSymbol, 15, kSemibold, kWhite, QStringLiteral("replace"))};
            BandPiece bar = ofKind(QStringLiteral("levelBar"));
            bar.level = face.levelValue;
            face.trailing = {bar};
        }
    } else if (const auto* c = toast.as<NotchToast::Network>()) {
        const QString name = !c->online ? QStringLiteral("wifi.slash")
            : c->wifi                   ? QStringLiteral("wifi")
                                        : QStringLiteral("network");
        face.leading = {symbol(name, 15, kSemibold, c->online ? kHighlight : kMuted,
                               c->online ? QStringLiteral("variableColor") : QString())};
        face.trailing = {c->online ? label(QStringLiteral("Online"), kWhite)
                                   : label(QStringLiteral("Offline"), kMuted)};
    } else if (const auto* c = toast.as<NotchToast::LowPower>()) {
        face.leading = {label(QStringLiteral("Low Power"), kWhite)};
        face.trailing = {c->on ? label(QStringLiteral("On"), kAttention) : label(QStringLiteral("Off"), kMuted)};
        face.trailingSpacing = 6;
    } else if (const auto* c = toast.as<NotchToast::Display>()) {
        face.leading = {
            symbol(c->connected ? QStringLiteral("display") : QStringLiteral("display.trianglebadge.exclamationmark"),
                   15, kMedium, c->connected ? kWhite : kMuted)};
        face.trailing = {c->connected ? label(c->name, kWhite, longest)
                                      : label(QStringLiteral("Disconnected"), kMuted, longest)};
    } else if (const auto* c = toast.as<NotchToast::Silent>()) {
        face.leading = {symbol(c->on ? QStringLiteral("bell.slash.fill") : QStringLiteral("bell.fill"), 15, kSemibold,
                               c->on ? kDestructive : kWhite, QStringLiteral("bounce"))};
        face.trailing = {c->on ? label(QStringLiteral("Silent"), kDestructive)
                               : label(QStringLiteral("Sound On"), kWhite)};
    } else if (const auto* c = toast.as<NotchToast::Capture>()) {
        face.leading = {symbol(c->video ? QStringLiteral("record.circle.fill") : QStringLiteral("camera.viewfinder"),
                               15, kSemibold, c->video ? kDestructive : kWhite)};
        BandPiece thumb = ofKind(QStringLiteral("capture"));
        thumb.url = c->url;
        thumb.video = c->video;
        face.trailing = {label(QStringLiteral("Saved"), kMuted), thumb};
        face.trailingSpacing = 8;
    } else if (toast.is<NotchToast::Unlocked>()) {
        face.leading = {ofKind(QStringLiteral("unlock"))};
        face.trailing = {label(QStringLiteral("Unlocked"), kMuted)};
    } else if (toast.is<NotchToast::FullyCharged>()) {
        face.leading = {label(QStringLiteral("Charged"), kWhite)};
        face.trailing = {label(QStringLiteral("100%"), kJoin), battery(1.0, kJoin, false)};
        face.trailingSpacing = 6;
    }
    return face;
}

std::optional<qsizetype> BandPresenter::soonest(const QList<CountdownTimer>& timers, const QDateTime& now)
{
    std::optional<qsizetype> best;
    double bestRemaining = 0;
    for (qsizetype i = 0; i < timers.size(); ++i) {
        const double remaining = remainingOf(timers[i], now);
        // The first timer is taken whatever it has left, and then only a strictly smaller time
        // replaces it. Running timers past their end all count as 0, so among those the first in
        // the list wins, not the one that ended first.
        if (!best || remaining < bestRemaining) {
            best = i;
            bestRemaining = remaining;
        }
    }
    return best;
}

// `now` picks the timer and `tickerNow` gives the figures shown. The difference matters against
// paused timers: with one paused at 10 s, a running timer with 9 s left by `now` and 11 s by
// `tickerNow` is picked and shown with 11 s.
TimerFace BandPresenter::timerFace(const QList<CountdownTimer>& timers, bool ringing, const QDateTime& tickerNow,
                                   const QDateTime& now)
{
    TimerFace face;
    // Counts whole steps of 1.5 s since the epoch: 3000 to 4499 ms give 2, and 4500 gives 3. It is
    // set before the early returns, so a ringing face has it too.
    face.beat = static_cast<int>(std::floor(tickerNow.toMSecsSinceEpoch() / 1000.0 / 1.5));
    // Ringing wins over the countdowns: the list isn't looked at and `hasTimer` stays false.
    if (ringing) {
        face.ringing = true;
        face.text = QStringLiteral("Done");
        return face;
    }
    const auto index = soonest(timers, now);
    if (!index)
        return face;
    const CountdownTimer& timer = timers[*index];
    const double remaining = remainingOf(timer, tickerNow);
    face.hasTimer = true;
    face.text = BandWidths::countdown(remaining);
    // 45 s left of 60 gives 0.75; the test keeps a zero length from being divided by.
    face.fraction = timer.total > 0 ? remaining / timer.total : 0;
    face.paused = timer.pausedRemaining.has_value();
    face.seconds = static_cast<int>(remaining);
    return face;
}

TimerFace BandPresenter::timerFace(const QVariantList& timers, bool ringing, const QDateTime& tickerNow) const
{
    QList<CountdownTimer> list;
    list.reserve(timers.size());
    for (const QVariant& item : timers) {
        CountdownTimer timer;
        timer.endDate = field(item, "endDate").toDateTime();
        const QVariant paused = field(item, "pausedRemaining");
        // Without this test a null would convert to 0, and a running timer would read as paused
        // with nothing left.
        if (paused.isValid() && !paused.isNull())
            timer.pausedRemaining = paused.toDouble();
        timer.total = field(item, "total").toDouble();
        list.append(timer);
    }
    return timerFace(list, ringing, tickerNow, now());
}

// `outer` equals the longer side of the tile in each case. A kind other than the two named, an
// empty one included, gets the square tile.
ArtworkTile BandPresenter::artworkTile(const QString& mediaKind)
{
    if (mediaKind == QLatin1String("video"))
        return {36, 20, 6, 36};
    if (mediaKind == QLatin1String("movie"))
        return {18, 26, 4, 26};
    return {26, 26, 6, 26};
}

BandPresenter::BandPresenter(Platform::Clock* clock, QObject* parent) : QObject(parent), m_clock(clock)
{
}

BandPresenter* BandPresenter::create(QQmlEngine* engine, QJSEngine*)
{
    return new BandPresenter(Platform::QmlInstances::create<Platform::Clock>(engine));
}

QDateTime BandPresenter::now() const
{
    // The QPointer turns null when the clock is destroyed; the system time then takes over, as it
    // does for a presenter built without a clock.
    return m_clock ? m_clock->now() : QDateTime::currentDateTime();
}

double BandPresenter::ringArc(double remaining)
{
    return std::clamp(remaining, 0.0, 1.0);
}

double BandPresenter::ringHand(double remaining)
{
    // At 0.75 this gives -90, the direction in which an arc of 270 degrees clockwise from twelve
    // o'clock ends. Unlike `ringArc`, it doesn't clamp its input.
    return -(1 - remaining) * 360;
}

double BandPresenter::levelFill(double value, double width)
{
    // The fill keeps a width of at least 6, even at 0: with a width of 100, 0.5 gives 50 and 0.03
    // gives 6.
    return std::max(width * std::clamp(value, 0.0, 1.0), 6.0);
}

double BandPresenter::batteryFill(double level)
{
    // NaN makes the comparisons below false, so it is caught here and gets the smallest fill.
    // Between the ends, 0.5 gives 12.5, while 0.1 would give 2.5 and is raised to 4.
    if (std::isnan(level) || level < 0)
        return 4;
    if (level >= 1)
        return 25;
    return std::max(25 * level, 4.0);
}

QString BandPresenter::levelRingTone(bool hasLevel, double level)
{
    if (!hasLevel)
        return kJoin;
    // Both limits are exclusive: 0.15 takes the timer tone and 0.3 the normal one.
    if (level < 0.15)
        return kDestructive;
    if (level < 0.3)
        return kTimer;
    return kJoin;
}

double BandPresenter::levelRingTarget(bool hasLevel, double level)
{
    return hasLevel ? level : 1.0;
}

double BandPresenter::shakeOffset(double travel)
{
    // Keeps the part after the whole number, so each whole `travel` is a point of rest and raising
    // it by 1 plays one shake.
    const double f = travel - std::floor(travel);
    // Three full swings whose reach of 5 shrinks evenly to 0. At a travel of 2.25, f is 0.25, the
    // sine is -1 and the offset is -5 * 0.75 = -3.75.
    return std::sin(6 * std::numbers::pi * f) * 5 * (1 - f);
}
