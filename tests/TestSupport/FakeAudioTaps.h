#pragma once

#include "Platform/AudioTap.h"

#include <QList>
#include <QPointer>

#include <vector>

namespace Testing {

/// A tap of FakeAudioTaps: the test plays its thread, calling the receiver directly.
class FakeAudioTap final : public Platform::AudioTap {
    Q_OBJECT

public:
    FakeAudioTap(qint64 pid, Platform::AudioTaps::Receiver receiver) : pid(pid), m_receiver(std::move(receiver)) { }
    void stop() override { stopped = true; }

    /// Starts the tap with `format`, as the sound server would once it is ready.
    void begin(Platform::AudioFormat format)
    {
        if (m_receiver.format)
            m_receiver.format(format);
        emit started(format);
    }
    /// Delivers interleaved samples (ignored once stopped, as a real tap delivers none).
    void feed(const std::vector<float>& samples)
    {
        if (!stopped && m_receiver.samples)
            m_receiver.samples(samples.data(), samples.size());
    }
    void end(const QString& why) { emit ended(why); }

    const qint64 pid;
    bool stopped = false;

private:
    Platform::AudioTaps::Receiver m_receiver;
};

/// Opens fake taps and keeps track of them.
class FakeAudioTaps final : public Platform::AudioTaps {
public:
    std::unique_ptr<Platform::AudioTap> tap(qint64 pid, Receiver receiver) override
    {
        auto tap = std::make_unique<FakeAudioTap>(pid, std::move(receiver));
        taps.append(tap.get());
        return tap;
    }
    /// Every tap opened, in order; a destroyed tap reads as null.
    QList<QPointer<FakeAudioTap>> taps;
};

} // namespace Testing
