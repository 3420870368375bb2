/*
 * Combines two desktop settings into one flag. The constructor takes the environment override if
 * there is one and makes no bus call; otherwise it subscribes to changes and sends two
 * asynchronous reads. Read replies and change signals both end in apply(), which stores a flag for
 * the setting concerned, and update() joins the two flags and emits activeChanged only when the
 * result differs.
 */
#include "Platform/ReduceMotion.h"

#include "Platform/Log.h"
#include "Platform/QmlInstances.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QQmlEngine>

namespace Platform {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kReducedMotion = QStringLiteral("reduced-motion");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kEnableAnimations = QStringLiteral("enable-animations");

// Read answers v, and older portals wrap the value in one more variant.
QVariant unwrap(QVariant value)
{
    // Strips as many variant layers as there are, so a value wrapped once, twice or not at all
    // comes out as the plain value that apply() converts.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}
} // namespace

ReduceMotion* ReduceMotion::create(QQmlEngine* engine, QJSEngine*)
{
    return QmlInstances::create<ReduceMotion>(engine);
}

std::optional<bool> ReduceMotion::environmentOverride()
{
    // Only the exact texts 1 and 0 count. Unset, empty or something like "true" gives nullopt,
    // which leaves the decision to the desktop.
    const QByteArray value = qgetenv("QUILLMERE_REDUCE_MOTION");
    if (value == "1")
        return true;
    if (value == "0")
        return false;
    return std::nullopt;
}

ReduceMotion::ReduceMotion(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus)
{
    if (const auto forced = environmentOverride()) {
        m_active = *forced;
        return;
    }
    if (!m_bus.isConnected()) {
        Log::info(QStringLiteral("Reduce Motion: no session bus, motion stays on"));
        m_reportedMissing = true;
        return;
    }
    // Subscribing comes before the reads, so a change made while they are under way is not lost. A
    // failed subscription is only logged, and the reads still give the state at startup.
    if (!m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                       SLOT(onSettingChanged(QDBusMessage))))
        Log::info(QStringLiteral("Reduce Motion: cannot follow setting changes because %1")
                      .arg(Log::escaped(m_bus.lastError().message())));
    readSetting(kAppearance, kReducedMotion);
    readSetting(kGnomeInterface, kEnableAnimations);
}

void ReduceMotion::readSetting(const QString& group, const QString& key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << group << key;
    // The watcher is a child of this object, and the object is also the connection's context, so a
    // reply after its destruction calls nothing. The call gives up after 5000 ms and then takes
    // the error branch.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) {
            // A portal without this key answers NotFound; only a missing portal is worth a line.
            const QString name = reply.error().name();
            // Both reads can fail, and m_reportedMissing holds that to one log line.
            if (!m_portalSeen && !m_reportedMissing && name != QLatin1String("org.freedesktop.portal.Error.NotFound")) {
                m_reportedMissing = true;
                Log::info(QStringLiteral("Reduce Motion: settings portal unavailable (%1), motion stays on")
                              .arg(reply.error().message()));
            }
            return;
        }
        m_portalSeen = true;
        apply(group, key, unwrap(reply.value().variant()));
    });
}

void ReduceMotion::onSettingChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() != 3)
        return;
    apply(args.at(0).toString(), args.at(1).toString(), unwrap(args.at(2)));
}

void ReduceMotion::apply(const QString& group, const QString& key, const QVariant& value)
{
    // The two settings have opposite senses: reduced-motion asks for less motion with 1,
    // enable-animations with false. Other keys also arrive through the change signal and are
    // dropped here.
    if (group == kAppearance && key == kReducedMotion)
        m_reducedMotion = value.toUInt() == 1;
    else if (group == kGnomeInterface && key == kEnableAnimations)
        m_animationsOff = !value.toBool();
    else
        return;
    update();
}

void ReduceMotion::update()
{
    // Either setting is enough. If both flags are set and one is cleared, the result stays true
    // and no signal goes out.
    const bool active = m_reducedMotion || m_animationsOff;
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
}

} // namespace Platform
