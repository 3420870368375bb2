/*
 * Keeps a list of the sound server's playback streams up to date and reconnects when the server is
 * lost. start() builds the libpulse loop and context; from then on onState, onEvent and onStream
 * run on libpulse's thread, gather a whole list in m_collected and post it to publish() on the GUI
 * thread. A failed connection comes back as lost(), which tears everything down and arms a timer
 * for the next start(). Each posted call carries the generation it was made in, so one left over
 * from an earlier connection is ignored.
 */
#include "Platform/PulseAudioStreams.h"

#include "App/Log.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

namespace Platform {

namespace {
// Gives an empty string when there is no property list, the key is missing or its value is not
// valid UTF-8.
QString proplistText(const pa_proplist* properties, const char* key)
{
    const char* value = properties ? pa_proplist_gets(properties, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}
} // namespace

PulseAudioStreams::PulseAudioStreams(Clock& clock, ProcessTree processes, QObject* parent)
    : AudioStreams(parent), m_clock(clock), m_processes(std::move(processes))
{
    start();
}

PulseAudioStreams::~PulseAudioStreams()
{
    m_retry.cancel();
    stop();
}

QList<AudioStream> PulseAudioStreams::streams() const
{
    QMutexLocker lock(&m_mutex);
    return m_streams;
}

void PulseAudioStreams::start()
{
    const quint64 generation = ++m_generation;
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        lost(generation, QStringLiteral("libpulse cannot start its thread"));
        return;
    }
    pa_threaded_mainloop_set_name(m_loop, "quillmere.pulse");
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Quillmere");
    if (!m_context) {
        lost(generation, QStringLiteral("libpulse cannot make a context"));
        return;
    }
    pa_context_set_state_callback(m_context, &PulseAudioStreams::onState, this);
    pa_context_set_subscribe_callback(
        m_context,
        [](pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* self) {
            onEvent(c, int(type), index, self);
        },
        this);
    // Never start a server of our own: the user's session decides whether there is one.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        lost(generation, QString::fromUtf8(pa_strerror(pa_context_errno(m_context))));
        return;
    }
    if (pa_threaded_mainloop_start(m_loop) < 0)
        lost(generation, QStringLiteral("libpulse cannot start its thread"));
}

void PulseAudioStreams::stop()
{
    // Stopping joins libpulse's thread, so nothing of it runs after this.
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        // Disconnecting moves the context to TERMINATED; with the callback still set, onState
        // would post another lost().
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_loop) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
    // The listing fields belong to libpulse's thread, but that has been joined above, so the GUI
    // thread may reset them for the next start().
    m_listing = false;
    m_stale = false;
    m_collected.clear();
    m_connected = false;
}

void PulseAudioStreams::lost(quint64 generation, const QString& why)
{
    if (generation != m_generation)
        return;
    stop();
    // m_told stays set until publish() clears it, so an outage with many failed retries logs one
    // line.
    if (!m_told) {
        m_told = true;
        Log::info(QStringLiteral("Cannot list the applications sending audio because %1; trying again every %2 s")
                      .arg(why)
                      .arg(kRetrySeconds));
    }
    // The signal waits until the lock is released: a slot that calls streams() takes the same
    // non-recursive mutex and would deadlock.
    bool hadStreams = false;
    {
        QMutexLocker lock(&m_mutex);
        hadStreams = !m_streams.isEmpty();
        m_streams.clear();
    }
    if (hadStreams)
        emit streamsChanged();
    // A second lost() of the same generation can arrive before start() runs again; the timer is
    // replaced so that only one retry is pending.
    m_retry.cancel();
    m_retry = m_clock.after(kRetrySeconds, this, [this] { start(); });
}

void PulseAudioStreams::publish(quint64 generation, const QList<AudioStream>& streams)
{
    if (generation != m_generation)
        return;
    if (!m_connected && m_told)
        Log::info(QStringLiteral("Listing the applications sending audio again"));
    m_connected = true;
    m_told = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_streams == streams)
            return;
        m_streams = streams;
    }
    emit streamsChanged();
}

void PulseAudioStreams::onState(pa_context* context, void* raw)
{
    auto* self = static_cast<PulseAudioStreams*>(raw);
    const quint64 generation = self->m_generation;
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        pa_operation* op = pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr);
        if (op)
            pa_operation_unref(op);
        // Listed after subscribing, so a stream that appears between the two still brings an event
        // and a new listing.
        self->list();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        const QString why = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        // Queued because lost() calls stop(), which joins this very thread and so cannot run on
        // it.
        QMetaObject::invokeMethod(self, [self, generation, why] { self->lost(generation, why); }, Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
}

void PulseAudioStreams::onEvent(pa_context*, int, quint32, void* raw)
{
    // Any change of any stream reads the whole list again: it is short, and a new, changed
    // or removed stream then needs no bookkeeping of its own.
    static_cast<PulseAudioStreams*>(raw)->list();
}

// Lets one listing run at a time. Events during it only set m_stale, and onStream starts one more
// listing at the end: three changes during a listing cost one extra request, not three.
void PulseAudioStreams::list()
{
    if (m_listing) {
        m_stale = true;
        return;
    }
    pa_operation* op = pa_context_get_sink_input_info_list(m_context, &PulseAudioStreams::onStream, this);
    if (!op)
        return;
    pa_operation_unref(op);
    m_listing = true;
    m_stale = false;
    m_collected.clear();
}

// libpulse calls this once per stream with last at 0, then once with a positive last at the end or
// a negative one on failure.
void PulseAudioStreams::onStream(pa_context*, const pa_sink_input_info* info, int last, void* raw)
{
    auto* self = static_cast<PulseAudioStreams*>(raw);
    if (info && last == 0) {
        self->m_collected.append(self->read(*info));
        return;
    }
    self->m_listing = false;
    // A failed listing (last < 0) keeps what was shown; the next change lists again.
    if (last > 0) {
        const quint64 generation = self->m_generation;
        const QList<AudioStream> streams = self->m_collected;
        QMetaObject::invokeMethod(self, [self, generation, streams] { self->publish(generation, streams); },
                                  Qt::QueuedConnection);
    }
    self->m_collected.clear();
    if (self->m_stale)
        self->list();
}

AudioStream PulseAudioStreams::read(const pa_sink_input_info& info) const
{
    AudioStream stream;
    stream.index = info.index;
    stream.sink = info.sink;
    stream.corked = info.corked != 0;
    stream.applicationName = proplistText(info.proplist, PA_PROP_APPLICATION_NAME);
    stream.binary = proplistText(info.proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
    stream.iconName = proplistText(info.proplist, PA_PROP_APPLICATION_ICON_NAME);
    stream.mediaName = proplistText(info.proplist, PA_PROP_MEDIA_NAME);
    bool ok = false;
    const qint64 pid = proplistText(info.proplist, PA_PROP_APPLICATION_PROCESS_ID).toLongLong(&ok);
    // A missing, unreadable or non-positive id becomes 0: "1234" gives 1234, while an empty text
    // or "-5" gives 0.
    stream.pid = ok && pid > 0 ? pid : 0;
    if (const auto application = m_processes.application(stream.pid)) {
        stream.appPid = application->pid;
        stream.program = ProcessTree::programName(*application);
    } else {
        stream.program = stream.binary;
    }
    return stream;
}

} // namespace Platform
