#pragma once

namespace Platform {

/// The feel of one trackpad tap.
enum class HapticPattern { Generic, Alignment };

/// Plays trackpad haptic taps. GUI thread only.
class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual void perform(HapticPattern pattern) = 0;

    /// The backend in use: the Linux one unless a test installed another.
    static HapticsBackend& instance();
    /// Installs `backend` (nullptr restores the Linux one). The caller keeps ownership.
    static void setInstance(HapticsBackend* backend);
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
