#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace Platform {

/// The desktop's reduce-motion setting, read through the XDG settings portal
/// (org.freedesktop.appearance "reduced-motion", org.gnome.desktop.interface
/// "enable-animations") and followed while the program runs. QUILLMERE_REDUCE_MOTION=1 or 0
/// overrides it. Without a portal it is off. GUI thread only.
class ReduceMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)

public:
    /// The QML singleton: the engine's ReduceMotion (see Platform::QmlInstances).
    static ReduceMotion* create(QQmlEngine* engine, QJSEngine*);

    /// Reads the environment override, else asks the portal on `bus` (the answer arrives later).
    explicit ReduceMotion(const QDBusConnection& bus, QObject* parent = nullptr);

    bool isActive() const { return m_active; }
    /// Whether the portal answered at least once.
    bool portalSeen() const { return m_portalSeen; }

    static std::optional<bool> environmentOverride();

signals:
    void activeChanged();

private slots:
    // D-Bus signals can only be connected by slot name in Qt 6.4.
    void onSettingChanged(const QDBusMessage& message);

private:
    void readSetting(const QString& group, const QString& key);
    void apply(const QString& group, const QString& key, const QVariant& value);
    void update();

    QDBusConnection m_bus;
    bool m_active = false;
    bool m_portalSeen = false;
    bool m_reportedMissing = false;
    bool m_reducedMotion = false;
    bool m_animationsOff = false;
};

} // namespace Platform
