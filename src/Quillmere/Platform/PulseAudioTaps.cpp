/*
 * Records the sound of one application, or of the default output when none of its streams is
 * found, and hands the samples to a receiver. Each tap walks a chain of libpulse callbacks on its
 * own thread: onContextState asks for the playback streams, onSinkInput picks the first whose
 * process belongs to the wanted one, onSink finds the output's monitor, record() opens the stream
 * and onRead passes on its samples. started and ended are posted to the tap's Qt thread, while the
 * receiver is called directly on libpulse's. A tap that has ended still holds its connection until
 * stop().
 */
#include "Platform/PulseAudioTaps.h"

#include <pulse/pulseaudio.h>

#include <QMetaObject>

namespace Platform {

namespace {

// Climbs from pid through its parents until it meets ancestor. If 310 is a child of 300 and 300 a
// child of 200, then pid 310 with ancestor 200 compares 310, 300 and 200 and is true. An id of 0,
// which an unreadable number turns into, never matches.
bool descends(const ProcessTree& processes, qint64 pid, qint64 ancestor)
{
    if (pid <= 0 || ancestor <= 0)
        return false;
    // A short walk up: players make their sound in a child or grandchild at most a few
    // levels down.
    for (int depth = 0; depth < 16 && pid > 1; ++depth) {
        if (pid == ancestor)
            return true;
        const std::optional<ProcessTree::Process> process = processes.process(pid);
        if (!process)
            return false;
        pid = process->parent;
    }
    // Covers an ancestor of 1, at which the loop stops before comparing, and the parent reached by
    // the sixteenth step.
    return pid == ancestor;
}

class PulseAudioTap final : public AudioTap {
public:
    PulseAudioTap(ProcessTree processes, qint64 pid, AudioTaps::Receiver receiver)
        : m_processes(std::move(processes)), m_pid(pid), m_receiver(std::move(receiver))
    {
        m_loop = pa_threaded_mainloop_new();
        if (m_loop)
            m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Quillmere");
        if (!m_context) {
            end(QStringLiteral("the sound server's connection could not be made"));
            return;
        }
        pa_threaded_mainloop_set_name(m_loop, "quillmere.audiolevels");
        pa_context_set_state_callback(m_context, &PulseAudioTap::onContextState, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            end(QStringLiteral("no sound server answers (%1)")
                    .arg(QString::fromUtf8(pa_strerror(pa_context_errno(m_context)))));
            return;
        }
        pa_threaded_mainloop_start(m_loop);
    }

    ~PulseAudioTap() override { stop(); }

    void stop() override
    {
        m_stopped = true;
        // The destructor calls stop() again after an explicit one; the cleared m_loop makes that
        // second call do nothing.
        if (!m_loop)
            return;
        pa_threaded_mainloop_lock(m_loop);
        if (m_stream) {
            // Callbacks go before the disconnects, whose TERMINATED states would otherwise be
            // reported through end().
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_read_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
        // Released before stopping, because that joins the thread, and the thread needs this lock
        // to finish. Once it has been joined the receiver is called no more.
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }

private:
    // Everything below runs on the tap's thread with the loop's lock held.

    void end(const QString& why)
    {
        // Only the first reason is told: a lost server fails both the stream and the context.
        if (m_ended)
            return;
        m_ended = true;
        // Queued even from the constructor, so the caller of tap() can connect to ended before it
        // arrives.
        QMetaObject::invokeMethod(
            this,
            [this, why] {
                if (!m_stopped)
                    emit ended(why);
            },
            Qt::QueuedConnection);
    }

    static void onContextState(pa_context* context, void* data)
    {
        auto* self = static_cast<PulseAudioTap*>(data);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            // Releasing the operation does not cancel the request; the context keeps it until the
            // answer comes.
            pa_operation_unref(pa_context_get_sink_input_info_list(context, &PulseAudioTap::onSinkInput, self));
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            self->end(QStringLiteral("no sound server answers (%1)")
                          .arg(QString::fromUtf8(pa_strerror(pa_context_errno(context)))));
            break;
        default:
            break;
        }
    }

    static void onSinkInput(pa_context* context, const pa_sink_input_info* info, int eol, void* data)
    {
        auto* self = static_cast<PulseAudioTap*>(data);
        if (eol < 0) {
            self->end(QStringLiteral("the sound server did not list its playback streams"));
            return;
        }
        if (eol == 0) {
            const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
            // The first match wins. The fields are copied because info is valid only during this
            // call.
            if (!self->m_found && pid && descends(self->m_processes, QByteArray(pid).toLongLong(), self->m_pid)) {
                self->m_found = true;
                self->m_input = info->index;
                self->m_sink = info->sink;
                self->m_sampleFormat = info->sample_spec;
                self->m_map = info->channel_map;
            }
            return;
        }
        // The end of the list picks the route: the matched stream's own output, or the server's
        // default output recorded as a whole.
        if (self->m_found)
            pa_operation_unref(pa_context_get_sink_info_by_index(context, self->m_sink, &PulseAudioTap::onSink, self));
        else
            pa_operation_unref(pa_context_get_server_info(context, &PulseAudioTap::onServerInfo, self));
    }

    static void onServerInfo(pa_context* context, const pa_server_info* info, void* data)
    {
        auto* self = static_cast<PulseAudioTap*>(data);
        if (!info || !info->default_sink_name) {
            self->end(QStringLiteral("there is no sound output"));
            return;
        }
        pa_operation_unref(
            pa_context_get_sink_info_by_name(context, info->default_sink_name, &PulseAudioTap::onSink, self));
    }

    static void onSink(pa_context* context, const pa_sink_info* info, int eol, void* data)
    {
        auto* self = static_cast<PulseAudioTap*>(data);
        if (eol < 0) {
            self->end(QStringLiteral("the sound output went away"));
            return;
        }
        if (eol > 0 || self->m_stream)
            return;
        if (!self->m_found) {
            self->m_sampleFormat = info->sample_spec;
            self->m_map = info->channel_map;
        }
        self->record(context, info->monitor_source_name);
    }

    void record(pa_context* context, const char* monitor)
    {
        // Keeps the source's rate and channel count but asks for native floats, which onRead
        // relies on when it casts.
        pa_sample_spec format = m_sampleFormat;
        format.format = PA_SAMPLE_FLOAT32NE;
        m_stream = pa_stream_new(context, "Quillmere levels", &format, &m_map);
        if (!m_stream) {
            end(QStringLiteral("the sound server refused a record stream (%1)")
                    .arg(QString::fromUtf8(pa_strerror(pa_context_errno(context)))));
            return;
        }
        // Must come before connecting; it narrows the monitor's mix to the one playback stream.
        if (m_found)
            pa_stream_set_monitor_stream(m_stream, m_input);
        pa_stream_set_state_callback(m_stream, &PulseAudioTap::onStreamState, this);
        pa_stream_set_read_callback(m_stream, &PulseAudioTap::onRead, this);
        // The receiver learns the format before the stream is connected, and so before its first
        // samples.
        m_format = AudioFormat{double(format.rate), int(format.channels)};
        if (m_receiver.format)
            m_receiver.format(m_format);
        // About 10 ms a buffer: the analysis waits for 1024 samples anyway.
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        // At 48000 Hz and two channels, 10 ms is 480 frames of 8 bytes, so 3840 bytes.
        attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(10000, &format));
        // DONT_MOVE ties the recording to this monitor: when the monitor goes away the stream
        // fails and the tap ends, instead of moving to another source.
        if (pa_stream_connect_record(m_stream, monitor, &attr,
                                     static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE))
            < 0)
            end(QStringLiteral("the sound server refused a record stream (%1)")
                    .arg(QString::fromUtf8(pa_strerror(pa_context_errno(context)))));
    }

    static void onStreamState(pa_stream* stream, void* data)
    {
        auto* self = static_cast<PulseAudioTap*>(data);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            QMetaObject::invokeMethod(
                self,
                [self, format = self->m_format] {
                    if (!self->m_stopped)
                        emit self->started(format);
                },
                Qt::QueuedConnection);
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            self->end(QStringLiteral("the tapped sound went away"));
            break;
        default:
            break;
        }
    }

    static void onRead(pa_stream* stream, size_t, void* data)
    {
        auto* self = static_cast<PulseAudioTap*>(data);
        const void* bytes = nullptr;
        size_t length = 0;
        // Drains everything that has arrived. The receiver is given a count of floats, not frames,
        // so 3840 bytes are passed on as 960.
        while (pa_stream_readable_size(stream) > 0) {
            // An empty buffer has a length of 0 and must not be dropped; a hole has a length but
            // no bytes and must be.
            if (pa_stream_peek(stream, &bytes, &length) < 0 || length == 0)
                return;
            // A hole (no data for a stretch) is skipped.
            if (bytes && self->m_receiver.samples)
                self->m_receiver.samples(static_cast<const float*>(bytes), length / sizeof(float));
            pa_stream_drop(stream);
        }
    }

    const ProcessTree m_processes;
    const qint64 m_pid;
    const AudioTaps::Receiver m_receiver;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    bool m_ended = false;
    bool m_stopped = false; // GUI thread: signals already on their way are dropped
    bool m_found = false;
    uint32_t m_input = PA_INVALID_INDEX;
    uint32_t m_sink = PA_INVALID_INDEX;
    pa_sample_spec m_sampleFormat{};
    pa_channel_map m_map{};
    AudioFormat m_format;
};

} // namespace

PulseAudioTaps::PulseAudioTaps(ProcessTree processes) : m_processes(std::move(processes))
{
}

bool PulseAudioTaps::descendsFrom(qint64 pid, qint64 ancestor) const
{
    return descends(m_processes, pid, ancestor);
}

// Gives back a tap even when no server can be reached; that failure arrives later through ended.
std::unique_ptr<AudioTap> PulseAudioTaps::tap(qint64 pid, Receiver receiver)
{
    return std::make_unique<PulseAudioTap>(m_processes, pid, std::move(receiver));
}

} // namespace Platform
