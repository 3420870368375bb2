#pragma once

#include "Platform/AudioTap.h"

namespace Platform {

/// Taps through PulseAudio (or PipeWire's PulseAudio server): a record stream on the
/// monitor of the output that the application's playback stream ("sink input") plays
/// on, limited to that one stream. Each tap has its own connection and thread,
/// "quillmere.audiolevels", and is torn down when it is dropped.
class PulseAudioTaps final : public AudioTaps {
public:
    std::unique_ptr<AudioTap> tap(qint64 pid, Receiver receiver) override;

    /// Whether `pid` is `ancestor` or one of its descendants, from /proc.
    static bool descendsFrom(qint64 pid, qint64 ancestor);
};

} // namespace Platform
