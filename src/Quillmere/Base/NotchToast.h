#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <variant>

/// One short message about the machine that the closed band shows for a few seconds.
/// A value type: made by one of the case factories, compared structurally.
///
/// QML sees it as the value type `notchToast`: `kind` is the case name ("battery",
/// "level", ...) and the payload fields of that case are filled; the others keep their
/// defaults. A default-constructed toast is empty (kind "") and only stands for "no toast"
/// where QML needs a value; C++ code passes std::optional<NotchToast> instead.
class NotchToast {
    Q_GADGET
    QML_VALUE_TYPE(notchToast)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(bool isValid READ isValid CONSTANT)
    Q_PROPERTY(int percent READ percent CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    Q_PROPERTY(bool connected READ connected CONSTANT)
    Q_PROPERTY(QVariant battery READ batteryVariant CONSTANT)
    Q_PROPERTY(bool on READ on CONSTANT)
    Q_PROPERTY(QString levelKind READ levelKindName CONSTANT)
    Q_PROPERTY(double value READ value CONSTANT)
    Q_PROPERTY(bool muted READ muted CONSTANT)
    Q_PROPERTY(bool online READ online CONSTANT)
    Q_PROPERTY(bool wifi READ wifi CONSTANT)
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(bool video READ video CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(double displayTime READ displayTime CONSTANT)

public:
    enum class LevelKind { volume, brightness };
    Q_ENUM(LevelKind)

    static QString toString(LevelKind kind);
    /// Exact, case-sensitive: "Brightness" gives nothing.
    static std::optional<LevelKind> levelKindFromString(const QString& text);

    struct Battery {
        int percent = 0;
        bool operator==(const Battery&) const = default;
    };
    struct Charging {
        int percent = 0;
        bool operator==(const Charging&) const = default;
    };
    struct Bluetooth {
        QString name;
        QString symbol;
        bool connected = false;
        std::optional<int> battery;
        bool operator==(const Bluetooth&) const = default;
    };
    struct CapsLock {
        bool on = false;
        bool operator==(const CapsLock&) const = default;
    };
    struct Level {
        LevelKind kind = LevelKind::volume;
        double value = 0;
        bool muted = false;
        bool operator==(const Level&) const = default;
    };
    struct Network {
        bool online = false;
        bool wifi = false;
        bool operator==(const Network&) const = default;
    };
    struct LowPower {
        bool on = false;
        bool operator==(const LowPower&) const = default;
    };
    struct Display {
        QString name;
        bool connected = false;
        bool operator==(const Display&) const = default;
    };
    struct Silent {
        bool on = false;
        bool operator==(const Silent&) const = default;
    };
    struct Capture {
        QUrl url;
        bool video = false;
        bool operator==(const Capture&) const = default;
    };
    struct Unlocked {
        bool operator==(const Unlocked&) const = default;
    };
    struct FullyCharged {
        bool operator==(const FullyCharged&) const = default;
    };

    /// Declaration order matters: index() follows it.
    using Payload = std::variant<std::monostate, Battery, Charging, Bluetooth, CapsLock, Level, Network, LowPower,
                                 Display, Silent, Capture, Unlocked, FullyCharged>;

    NotchToast() = default;
    explicit NotchToast(Payload payload) : m_payload(std::move(payload)) { }

    static NotchToast battery(int percent) { return NotchToast(Battery{percent}); }
    static NotchToast charging(int percent) { return NotchToast(Charging{percent}); }
    static NotchToast bluetooth(const QString& name, const QString& symbol, bool connected,
                                std::optional<int> battery = std::nullopt)
    {
        return NotchToast(Bluetooth{name, symbol, connected, battery});
    }
    static NotchToast capsLock(bool on) { return NotchToast(CapsLock{on}); }
    static NotchToast level(LevelKind kind, double value, bool muted) { return NotchToast(Level{kind, value, muted}); }
    static NotchToast network(bool online, bool wifi) { return NotchToast(Network{online, wifi}); }
    static NotchToast lowPower(bool on) { return NotchToast(LowPower{on}); }
    static NotchToast display(const QString& name, bool connected) { return NotchToast(Display{name, connected}); }
    static NotchToast silent(bool on) { return NotchToast(Silent{on}); }
    static NotchToast capture(const QUrl& url, bool video) { return NotchToast(Capture{url, video}); }
    static NotchToast unlocked() { return NotchToast(Unlocked{}); }
    static NotchToast fullyCharged() { return NotchToast(FullyCharged{}); }

    const Payload& payload() const { return m_payload; }
    template <typename Case> const Case* as() const { return std::get_if<Case>(&m_payload); }
    template <typename Case> bool is() const { return std::holds_alternative<Case>(m_payload); }

    bool isValid() const { return !std::holds_alternative<std::monostate>(m_payload); }
    /// The case name, "" for the empty toast.
    QString kind() const;
    /// Case name and payload; differs whenever the case or any payload value differs.
    QString description() const;
    /// Seconds the toast stays in the band.
    double displayTime() const;
    /// Width of each side area of the band while this toast shows and nothing was measured.
    double defaultSideWidth() const;

    int percent() const;
    QString name() const;
    QString symbol() const;
    bool connected() const;
    std::optional<int> deviceBattery() const;
    bool on() const;
    std::optional<LevelKind> levelKind() const;
    double value() const;
    bool muted() const;
    bool online() const;
    bool wifi() const;
    QUrl url() const;
    bool video() const;

    bool operator==(const NotchToast&) const = default;

private:
    QVariant batteryVariant() const;
    QString levelKindName() const;

    Payload m_payload;
};

Q_DECLARE_METATYPE(NotchToast)
