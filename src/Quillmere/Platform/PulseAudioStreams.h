#pragma once

#include "Platform/AudioStreams.h"
#include "Platform/Clock.h"
#include "Platform/ProcessTree.h"

#include <QMutex>

struct pa_context;
struct pa_sink_input_info;
struct pa_threaded_mainloop;

namespace Platform {

/// The playback streams ("sink inputs") of the PulseAudio server, or of PipeWire through
/// its PulseAudio server, read through libpulse on its own thread and followed through
/// its change subscription; each list is handed to the GUI thread whole. The owning
/// application of a stream comes from the stream's process id and the process tree.
/// When the server is missing or goes away it logs one line and tries again every 5 s.
/// GUI thread, except streams().
class PulseAudioStreams final : public AudioStreams {
    Q_OBJECT

public:
    explicit PulseAudioStreams(Clock& clock, ProcessTree processes = ProcessTree(), QObject* parent = nullptr);
    ~PulseAudioStreams() override;

    QList<AudioStream> streams() const override;
    /// True while the server answers.
    bool isConnected() const { return m_connected; }

    static constexpr double kRetrySeconds = 5;

private:
    void start();
    void stop();
    void lost(quint64 generation, const QString& why);
    void publish(quint64 generation, const QList<AudioStream>& streams);

    // On libpulse's thread, with its lock held.
    static void onState(pa_context* context, void* self);
    static void onEvent(pa_context* context, int type, quint32 index, void* self);
    static void onStream(pa_context* context, const pa_sink_input_info* info, int last, void* self);
    void list();
    AudioStream read(const pa_sink_input_info& info) const;

    Clock& m_clock;
    const ProcessTree m_processes;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    quint64 m_generation = 0;
    bool m_connected = false;
    bool m_told = false;
    TimerHandle m_retry;

    // libpulse's thread only.
    bool m_listing = false;
    bool m_stale = false;
    QList<AudioStream> m_collected;

    mutable QMutex m_mutex; // guards m_streams for streams() from other threads
    QList<AudioStream> m_streams;
};

} // namespace Platform
