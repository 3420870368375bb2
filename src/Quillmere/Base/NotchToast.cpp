/*
 * Reads a toast back out of its payload variant. kind, description and displayTime visit the
 * variant with one handler per case, while the plain accessors try the cases that carry their
 * field and otherwise return a default, so they can be called on any toast. The last two functions
 * reshape optional values for the QML properties. Nothing here changes a toast.
 */
#include "Base/NotchToast.h"

#include <QLocale>

namespace {

// Merges several lambdas into one callable whose overloads std::visit picks from by payload type.
// Since visit needs a match for every alternative, adding a case to Payload stops kind,
// description and displayTime from compiling until each has a handler. defaultSideWidth and the
// accessors below have no such check and must be looked over by hand.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets Overloaded{...} take its base types from the lambdas, whose types cannot be written out.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// Texts are quoted and escaped so that no name can mimic the separators of another payload.
QString quoted(const QString& text)
{
    QString escaped = text;
    // Backslashes go first. In the other order, the backslash put before a quote would itself be
    // doubled, and the quote would no longer read as escaped. As written, a"b becomes "a\"b".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString boolean(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Shortest text that reads back as the same double, so distinct values never share a key.
QString number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Everything but volume is named brightness, so another LevelKind would need its own branch here
// and in levelKindFromString.
QString NotchToast::toString(LevelKind kind)
{
    return kind == LevelKind::volume ? QStringLiteral("volume") : QStringLiteral("brightness");
}

std::optional<NotchToast::LevelKind> NotchToast::levelKindFromString(const QString& text)
{
    if (text == QLatin1String("volume"))
        return LevelKind::volume;
    if (text == QLatin1String("brightness"))
        return LevelKind::brightness;
    return std::nullopt;
}

QString NotchToast::kind() const
{
    return std::visit(Overloaded{
                          [](std::monostate) { return QString(); },
                          [](const Battery&) { return QStringLiteral("battery"); },
                          [](const Charging&) { return QStringLiteral("charging"); },
                          [](const Bluetooth&) { return QStringLiteral("bluetooth"); },
                          [](const CapsLock&) { return QStringLiteral("capsLock"); },
                          [](const Level&) { return QStringLiteral("level"); },
                          [](const Network&) { return QStringLiteral("network"); },
                          [](const LowPower&) { return QStringLiteral("lowPower"); },
                          [](const Display&) { return QStringLiteral("display"); },
                          [](const Silent&) { return QStringLiteral("silent"); },
                          [](const Capture&) { return QStringLiteral("capture"); },
                          [](const Unlocked&) { return QStringLiteral("unlocked"); },
                          [](const FullyCharged&) { return QStringLiteral("fullyCharged"); },
                      },
                      m_payload);
}

QString NotchToast::description() const
{
    const QString payload =
        std::visit(Overloaded{
                       [](std::monostate) { return QString(); },
                       [](const Battery& c) { return QStringLiteral("(percent: %1)").arg(c.percent); },
                       [](const Charging& c) { return QStringLiteral("(percent: %1)").arg(c.percent); },
                       [](const Bluetooth& c) {
                           // One arg call with all four texts fills the places in a single pass.
                           // With chained calls, a device name containing "%2" would have the next
                           // text put into it. A missing battery is written as nil, which keeps it
                           // apart from a level of 0.
                           return QStringLiteral("(name: %1, symbol: %2, connected: %3, battery: %4)")
                               .arg(quoted(c.name), quoted(c.symbol), boolean(c.connected),
                                    c.battery ? QString::number(*c.battery) : QStringLiteral("nil"));
                       },
                       [](const CapsLock& c) { return QStringLiteral("(on: %1)").arg(boolean(c.on)); },
                       [](const Level& c) {
                           // Volume at 0.5 and not muted gives "level(kind: .volume, value: 0.5,
                           // muted: false)" once the case name is put in front.
                           return QStringLiteral("(kind: .%1, value: %2, muted: %3)")
                               .arg(toString(c.kind), number(c.value), boolean(c.muted));
                       },
                       [](const Network& c) {
                           return QStringLiteral("(online: %1, wifi: %2)").arg(boolean(c.online), boolean(c.wifi));
                       },
                       [](const LowPower& c) { return QStringLiteral("(on: %1)").arg(boolean(c.on)); },
                       [](const Display& c) {
                           return QStringLiteral("(name: %1, connected: %2)").arg(quoted(c.name), boolean(c.connected));
                       },
                       [](const Silent& c) { return QStringLiteral("(on: %1)").arg(boolean(c.on)); },
                       [](const Capture& c) {
                           return QStringLiteral("(url: %1, video: %2)")
                               .arg(quoted(c.url.toString(QUrl::FullyEncoded)), boolean(c.video));
                       },
                       [](const Unlocked&) { return QString(); },
                       [](const FullyCharged&) { return QString(); },
                   },
                   m_payload);
    // Cases without fields add no parentheses, so an unlocked toast is just "unlocked" and the
    // empty toast gives an empty string.
    return kind() + payload;
}

double NotchToast::displayTime() const
{
    // The empty toast gets 0 seconds, as it stands for no message.
    return std::visit(Overloaded{
                          [](std::monostate) { return 0.0; },
                          [](const Battery&) { return 5.0; },
                          [](const Charging&) { return 2.6; },
                          [](const Bluetooth&) { return 3.0; },
                          [](const CapsLock&) { return 1.4; },
                          [](const Level&) { return 1.6; },
                          [](const Network&) { return 2.6; },
                          [](const LowPower&) { return 2.4; },
                          [](const Display&) { return 2.8; },
                          [](const Silent&) { return 1.8; },
                          [](const Capture&) { return 3.2; },
                          [](const Unlocked&) { return 2.2; },
                          [](const FullyCharged&) { return 3.0; },
                      },
                      m_payload);
}

// Cases not named here share the width of 90, and so does the empty toast.
double NotchToast::defaultSideWidth() const
{
    if (is<Battery>())
        return 56;
    if (is<Level>())
        return 64;
    if (is<Unlocked>())
        return 76;
    return 90;
}

// 0 is also the answer for toasts that carry no percentage, so a caller must look at the case
// before reading it as an empty battery.
int NotchToast::percent() const
{
    if (const auto* c = as<Battery>())
        return c->percent;
    if (const auto* c = as<Charging>())
        return c->percent;
    return 0;
}

// Two cases carry a name; as gives a null pointer for the case that is not held, so at most one
// branch is taken.
QString NotchToast::name() const
{
    if (const auto* c = as<Bluetooth>())
        return c->name;
    if (const auto* c = as<Display>())
        return c->name;
    return {};
}

QString NotchToast::symbol() const
{
    const auto* c = as<Bluetooth>();
    return c ? c->symbol : QString();
}

bool NotchToast::connected() const
{
    if (const auto* c = as<Bluetooth>())
        return c->connected;
    if (const auto* c = as<Display>())
        return c->connected;
    return false;
}

// Nothing has two meanings here: the toast is not about Bluetooth, or it is and came without a
// battery level.
std::optional<int> NotchToast::deviceBattery() const
{
    const auto* c = as<Bluetooth>();
    return c ? c->battery : std::nullopt;
}

bool NotchToast::on() const
{
    if (const auto* c = as<CapsLock>())
        return c->on;
    if (const auto* c = as<LowPower>())
        return c->on;
    if (const auto* c = as<Silent>())
        return c->on;
    return false;
}

std::optional<NotchToast::LevelKind> NotchToast::levelKind() const
{
    const auto* c = as<Level>();
    // The optional type is spelled out because a plain LevelKind and std::nullopt have no common
    // type for the conditional. deviceBattery can do without it, since its field is already an
    // optional.
    return c ? std::optional<LevelKind>(c->kind) : std::nullopt;
}

double NotchToast::value() const
{
    const auto* c = as<Level>();
    return c ? c->value : 0.0;
}

bool NotchToast::muted() const
{
    const auto* c = as<Level>();
    // The pointer test comes first and short-circuits, so the field is not read when another case
    // is held.
    return c && c->muted;
}

bool NotchToast::online() const
{
    const auto* c = as<Network>();
    return c && c->online;
}

bool NotchToast::wifi() const
{
    const auto* c = as<Network>();
    return c && c->wifi;
}

QUrl NotchToast::url() const
{
    const auto* c = as<Capture>();
    return c ? c->url : QUrl();
}

bool NotchToast::video() const
{
    const auto* c = as<Capture>();
    return c && c->video;
}

// An invalid QVariant arrives in QML as undefined, so a view can tell an unknown battery level
// from 0.
QVariant NotchToast::batteryVariant() const
{
    const auto battery = deviceBattery();
    return battery ? QVariant(*battery) : QVariant();
}

QString NotchToast::levelKindName() const
{
    const auto kind = levelKind();
    return kind ? toString(*kind) : QString();
}
