/*
 * Follows the volume and mute state of the default sink and tells the GUI thread about changes.
 * Loop holds what libpulse's thread uses: once the context is ready it subscribes, asks the server
 * for the default sink's name, then reads that sink, and later events repeat whichever of these
 * steps is needed. Results travel through post() and postProblem() to deliver() and unavailable()
 * as queued calls. After a failure the loop drops the old context one second later and connects
 * again, this time waiting for a server.
 */
#include "Platform/PulseOutputVolume.h"

#include "App/Log.h"

#include <QPointer>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <string>

namespace Platform {

namespace {
constexpr pa_usec_t kRetryDelay = 1000 * 1000;
}

// Everything below runs on libpulse's loop thread, except start() and the destructor, which
// hold the loop's lock or run while the thread is stopped.
struct PulseOutputVolume::Loop {
    QPointer<PulseOutputVolume> owner;
    std::string server;
    pa_threaded_mainloop* mainloop = nullptr;
    pa_context* context = nullptr;
    std::string defaultSink;
    uint32_t sinkIndex = PA_INVALID_INDEX;
    bool wasReady = false;

    // An empty sink with no state means there is no output. The thread is joined before the owner
    // is destroyed, and a call still queued at that time is dropped.
    void post(const std::string& sink, std::optional<VolumeState> state)
    {
        QMetaObject::invokeMethod(
            owner.data(), [o = owner, sink = QString::fromStdString(sink), state] { if (o) o->deliver(sink, state); },
            Qt::QueuedConnection);
    }
    void postProblem(const QString& why)
    {
        QMetaObject::invokeMethod(
            owner.data(), [o = owner, why] { if (o) o->unavailable(why); }, Qt::QueuedConnection);
    }

    void connect(pa_context_flags_t flags)
    {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop);
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Quillmere");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "org.quillmere.Quillmere");
        context = pa_context_new_with_proplist(api, "Quillmere", props);
        pa_proplist_free(props);
        wasReady = false;
        pa_context_set_state_callback(context, &Loop::onState, this);
        const char* name = server.empty() ? nullptr : server.c_str();
        if (pa_context_connect(context, name, pa_context_flags_t(flags | PA_CONTEXT_NOAUTOSPAWN), nullptr) < 0) {
            postProblem(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
            retryLater();
        }
    }

    // Reconnects from a timer on the loop, so that a failed context is not freed inside its own
    // state callback.
    void retryLater()
    {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop);
        timeval when{};
        pa_timeval_add(pa_gettimeofday(&when), kRetryDelay);
        api->time_new(api, &when, &Loop::onRetry, this);
    }

    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self)
    {
        auto* loop = static_cast<Loop*>(self);
        api->time_free(event);
        if (loop->context) {
            pa_context_set_state_callback(loop->context, nullptr, nullptr);
            pa_context_disconnect(loop->context);
            pa_context_unref(loop->context);
            loop->context = nullptr;
        }
        // NOFAIL: wait in the connecting state until a server appears.
        loop->connect(PA_CONTEXT_NOFAIL);
    }

    static void onState(pa_context* c, void* self)
    {
        auto* loop = static_cast<Loop*>(self);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
            loop->wasReady = true;
            pa_context_set_subscribe_callback(c, &Loop::onEvent, loop);
            // Subscribed before the first question, so a change made while the answer is on its
            // way still raises an event.
            pa_operation_unref(pa_context_subscribe(
                c, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER), nullptr, nullptr));
            loop->askServer();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            loop->postProblem(loop->wasReady ? QStringLiteral("the sound server went away")
                                             : QString::fromUtf8(pa_strerror(pa_context_errno(c))));
            // Forgetting the sink makes onServer() read it again after reconnecting, even if it
            // has the same name.
            loop->defaultSink.clear();
            loop->sinkIndex = PA_INVALID_INDEX;
            loop->post({}, std::nullopt);
            loop->retryLater();
            break;
        default:
            break;
        }
    }

    void askServer() { pa_operation_unref(pa_context_get_server_info(context, &Loop::onServer, this)); }

    static void onServer(pa_context* c, const pa_server_info* info, void* self)
    {
        auto* loop = static_cast<Loop*>(self);
        const std::string sink = info && info->default_sink_name ? info->default_sink_name : "";
        if (sink.empty()) {
            loop->defaultSink.clear();
            loop->sinkIndex = PA_INVALID_INDEX;
            loop->post({}, std::nullopt);
            return;
        }
        if (sink == loop->defaultSink && loop->sinkIndex != PA_INVALID_INDEX)
            return;
        // The name is set before the answer arrives. Until then sinkIndex may still be the
        // previous sink's, and onSink() drops a reading of that one because its name differs.
        loop->defaultSink = sink;
        pa_operation_unref(pa_context_get_sink_info_by_name(c, sink.c_str(), &Loop::onSink, loop));
    }

    static void onSink(pa_context*, const pa_sink_info* info, int eol, void* self)
    {
        auto* loop = static_cast<Loop*>(self);
        // Skips the end marker, a failed request and a late answer about a sink that is no longer
        // the default.
        if (eol != 0 || !info || loop->defaultSink != info->name)
            return;
        loop->sinkIndex = info->index;
        // The loudest channel counts, as a share of PA_VOLUME_NORM (65536): 32768 gives 0.5, while
        // 98304 gives 1.5 and is cut to 1.
        const double volume = double(pa_cvolume_max(&info->volume)) / double(PA_VOLUME_NORM);
        loop->post(loop->defaultSink, VolumeState{std::clamp(volume, 0.0, 1.0), info->mute != 0});
    }

    static void onEvent(pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* self)
    {
        auto* loop = static_cast<Loop*>(self);
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            loop->askServer();
        } else if (facility == PA_SUBSCRIPTION_EVENT_SINK && index == loop->sinkIndex) {
            if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
                // Cleared first, or onServer() would take a default sink of the same name as
                // already known and not read it.
                loop->sinkIndex = PA_INVALID_INDEX;
                loop->askServer();
            } else {
                pa_operation_unref(pa_context_get_sink_info_by_index(c, index, &Loop::onSink, loop));
            }
        }
    }
};

PulseOutputVolume::PulseOutputVolume(QString server, QObject* parent)
    : OutputVolume(parent), m_server(std::move(server))
{
}

PulseOutputVolume::~PulseOutputVolume()
{
    if (!m_loop)
        return;
    // Once the thread is joined no lock is needed, and the context has to go before the loop it
    // runs on.
    pa_threaded_mainloop_stop(m_loop->mainloop);
    if (m_loop->context) {
        pa_context_set_state_callback(m_loop->context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_loop->context, nullptr, nullptr);
        pa_context_disconnect(m_loop->context);
        pa_context_unref(m_loop->context);
    }
    pa_threaded_mainloop_free(m_loop->mainloop);
}

void PulseOutputVolume::start()
{
    if (m_loop)
        return;
    m_loop = std::make_unique<Loop>();
    m_loop->owner = this;
    m_loop->server = m_server.toStdString();
    m_loop->mainloop = pa_threaded_mainloop_new();
    if (!m_loop->mainloop) {
        unavailable(QStringLiteral("libpulse could not make its main loop"));
        m_loop.reset();
        return;
    }
    pa_threaded_mainloop_set_name(m_loop->mainloop, "quillmere.volume");
    pa_threaded_mainloop_lock(m_loop->mainloop);
    // The first try goes without NOFAIL, so that a missing server is reported as a failure;
    // onRetry() then waits for one.
    m_loop->connect(PA_CONTEXT_NOFLAGS);
    pa_threaded_mainloop_unlock(m_loop->mainloop);
    if (pa_threaded_mainloop_start(m_loop->mainloop) < 0)
        unavailable(QStringLiteral("libpulse could not start its thread"));
}

void PulseOutputVolume::unavailable(const QString& why)
{
    // m_told is never cleared, so later failures stay silent too.
    if (m_told)
        return;
    m_told = true;
    Log::info(QStringLiteral("Cannot read the output volume because no sound server answers (%1); "
                             "waiting for one")
                  .arg(why));
}

// A new sink, or an output that appears or vanishes, emits outputChanged; a new level or mute
// state on the same sink emits levelChanged. Going from 0.5 to 0.6 on one sink is a level change,
// but 0.5 on another sink is a new output. The members are set first, so slots read the new state
// through current().
void PulseOutputVolume::deliver(const QString& sink, std::optional<VolumeState> state)
{
    if (sink != m_sink || state.has_value() != m_state.has_value()) {
        m_sink = sink;
        m_state = state;
        emit outputChanged();
        return;
    }
    if (state == m_state)
        return;
    m_state = state;
    emit levelChanged();
}

} // namespace Platform
