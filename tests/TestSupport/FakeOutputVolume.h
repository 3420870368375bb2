#pragma once

#include "Platform/OutputVolume.h"

namespace Testing {

/// An output the test sets: bindOutput() is a new default output, setLevel() a change on it.
class FakeOutputVolume final : public Platform::OutputVolume {
public:
    void start() override { ++starts; }
    std::optional<Platform::VolumeState> current() const override { return m_state; }

    void bindOutput(std::optional<Platform::VolumeState> state)
    {
        m_state = state;
        emit outputChanged();
    }
    void setLevel(double volume, bool muted)
    {
        m_state = Platform::VolumeState{volume, muted};
        emit levelChanged();
    }

    int starts = 0;

private:
    std::optional<Platform::VolumeState> m_state;
};

} // namespace Testing
