#pragma once

namespace Platform {

/// The feel of one trackpad tap.
enum class HapticPattern { Generic, Alignment };

/// Plays trackpad haptic taps. GUI thread only.
class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual void perform(HapticPattern pattern) = 0;
};

/// Linux has no API for trackpad feedback: taps are accepted and felt nowhere. The first
/// tap says so in the log.
class NullHapticsBackend final : public HapticsBackend {
public:
    void perform(HapticPattern pattern) override;

private:
    bool m_told = false;
};

} // namespace Platform
