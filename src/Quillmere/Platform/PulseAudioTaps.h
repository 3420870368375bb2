#pragma once

#include "Platform/AudioTap.h"
#include "Platform/ProcessTree.h"

namespace Platform {

/// Taps through PulseAudio (or PipeWire's PulseAudio server): a record stream on the
/// monitor of the output that the application's playback stream ("sink input") plays
/// on, limited to that one stream. Each tap has its own connection and thread,
/// "quillmere.audiolevels", and is torn down when it is dropped. The stream is looked
/// up when the tap starts, on the tap's own connection, so a player that has just begun
/// to play is found.
class PulseAudioTaps final : public AudioTaps {
public:
    explicit PulseAudioTaps(ProcessTree processes = ProcessTree());

    std::unique_ptr<AudioTap> tap(qint64 pid, Receiver receiver) override;

    /// Whether `pid` is `ancestor` or one of its descendants (a player's helpers and the
    /// programs it starts to make its sound). Any thread.
    bool descendsFrom(qint64 pid, qint64 ancestor) const;

private:
    const ProcessTree m_processes;
};

} // namespace Platform
