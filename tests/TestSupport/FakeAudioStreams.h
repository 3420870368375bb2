/*
 * Holds one list that setStreams() replaces whole before emitting streamsChanged(), so a directly
 * connected slot calling streams() reads the new list.
 */
#pragma once

#include "Platform/AudioStreams.h"

namespace Testing {

/// Playback streams a test sets.
class FakeAudioStreams final : public Platform::AudioStreams {
public:
    QList<Platform::AudioStream> streams() const override { return m_streams; }

    void setStreams(const QList<Platform::AudioStream>& streams)
    {
        m_streams = streams;
        emit streamsChanged();
    }

private:
    QList<Platform::AudioStream> m_streams;
};

} // namespace Testing
