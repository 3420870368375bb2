#pragma once

#include <QObject>

#include <optional>

namespace Platform {

/// Whether the network can be used and whether it goes over Wi-Fi.
struct NetworkState {
    bool online = false;
    bool wifi = false;
    bool operator==(const NetworkState&) const = default;
};

/// The network path of the machine. GUI thread only.
class NetworkPath : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Starts following; the current state follows as the first `changed`.
    virtual void start() = 0;
    /// The last state, absent until it is known.
    virtual std::optional<NetworkState> current() const = 0;

signals:
    /// The path was updated (the first one after start included); the values may be unchanged.
    void changed(bool online, bool wifi);
};

} // namespace Platform
