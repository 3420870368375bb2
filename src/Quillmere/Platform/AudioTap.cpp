#include "Platform/AudioTap.h"

#include <memory>

namespace Platform {

ProcessTap::ProcessTap(AudioTaps& taps, qint64 pid, QObject* parent) : QObject(parent), m_pid(pid)
{
    // The analyzer is made on the tap's thread once the format is known and only used
    // there; the pointer keeps it alive for both callbacks. The tap's thread ends before
    // this object does (stop() in the destructor), so `self` is valid wherever it is used.
    auto analyzer = std::make_shared<std::unique_ptr<NotchCore::Analyzer>>();
    ProcessTap* self = this;
    AudioTaps::Receiver receiver;
    receiver.format = [analyzer, self](const AudioFormat& format) {
        *analyzer = std::make_unique<NotchCore::Analyzer>(format.sampleRate > 0 ? format.sampleRate : 48000,
                                                          format.channels, [self](const NotchCore::BandLevels& levels) {
                                                              QMetaObject::invokeMethod(
                                                                  self,
                                                                  [self, levels] {
                                                                      if (self->m_tap)
                                                                          emit self->bands(levels);
                                                                  },
                                                                  Qt::QueuedConnection);
                                                          });
    };
    receiver.samples = [analyzer](const float* samples, std::size_t count) {
        if (*analyzer)
            (*analyzer)->consume(samples, count);
    };
    m_tap = taps.tap(pid, std::move(receiver));
    if (m_tap) {
        connect(m_tap.get(), &AudioTap::started, this, &ProcessTap::started);
        connect(m_tap.get(), &AudioTap::ended, this, &ProcessTap::ended);
    }
}

ProcessTap::~ProcessTap()
{
    stop();
}

void ProcessTap::stop()
{
    if (m_tap) {
        m_tap->stop();
        m_tap.reset();
    }
}

} // namespace Platform
