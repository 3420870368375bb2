#pragma once

#include "Platform/OutputVolume.h"

#include <QString>

#include <memory>

namespace Platform {

/// The default sink of the PulseAudio server (PipeWire serves the same through
/// pipewire-pulse), read with libpulse on its threaded main loop and followed through its
/// change subscription. Every answer is handed to the GUI thread. When no server answers,
/// that is said once and the backend keeps waiting for one to appear.
class PulseOutputVolume final : public OutputVolume {
    Q_OBJECT

public:
    /// `server` names the sound server as libpulse takes it ("unix:/path/native"); empty
    /// means the user's default one.
    explicit PulseOutputVolume(QString server = {}, QObject* parent = nullptr);
    ~PulseOutputVolume() override;

    void start() override;
    std::optional<VolumeState> current() const override { return m_state; }

    struct Loop;

private:
    // Called on the GUI thread with what the loop thread read.
    void deliver(const QString& sink, std::optional<VolumeState> state);
    void unavailable(const QString& why);

    QString m_server;
    std::unique_ptr<Loop> m_loop;
    QString m_sink;
    std::optional<VolumeState> m_state;
    bool m_told = false;
};

} // namespace Platform
