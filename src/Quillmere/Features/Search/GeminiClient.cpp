/*
 * Streams a generated answer and fetches the list of usable models over the shared web client.
 * Each stream has a Flight, kept alive by the web callbacks, which holds the parsers and the
 * handle given to the consumer. Bytes of a 200 response go through the event parser and out as
 * pieces; those of any other status gather into an error body. Whichever way the stream ends, it
 * passes through one function that lets a single end out.
 */
#include "Features/Search/GeminiClient.h"

#include "NotchCore/ServerSentEvents.h"

#include <QMetaObject>

#include <memory>
#include <optional>

namespace Gemini = NotchCore::GeminiSearch;

namespace {

// One answer being read: its events, or its error body.
struct Flight {
    GeminiClient::StreamCallbacks callbacks;
    std::string key;
    // The handle the consumer holds: it stays active until the end was handed over or
    // the consumer cancelled it.
    std::shared_ptr<Platform::WebHandle::State> outer = std::make_shared<Platform::WebHandle::State>();
    Platform::WebHandle request;
    // Stays 0 until the head arrives, and only 200 selects the event parser, so the head has to
    // come before the first chunk.
    int status = 0;
    NotchCore::ServerSentEvents events;
    Gemini::ErrorBody errorBody;

    // Hands the pieces of `payloads` over while the consumer still wants them.
    void yield(const std::vector<std::string>& payloads)
    {
        for (const std::string& payload : payloads) {
            // Checked before each payload because the callback itself may cancel: if one chunk
            // holds three events and the second piece cancels, the third is not delivered.
            if (!outer->active)
                return;
            // A payload that yields no chunk is skipped and the stream goes on.
            if (auto chunk = Gemini::parseEvent(payload); chunk && callbacks.piece)
                callbacks.piece(*chunk);
        }
    }

    void end(const GeminiClient::StreamEnd& outcome)
    {
        if (!outer->active)
            return;
        // Cleared before the callback runs, so a second end, or a cancel from inside the callback,
        // finds the stream already over.
        outer->active = false;
        outer->abort = nullptr;
        if (callbacks.end)
            callbacks.end(outcome);
    }

    void refused()
    {
        GeminiClient::StreamEnd outcome;
        outcome.kind = GeminiClient::StreamEnd::Kind::Refused;
        outcome.error = Gemini::apiError(status, errorBody.text(), key);
        end(outcome);
    }
};

} // namespace

GeminiClient::GeminiClient(Platform::WebClient& web, Platform::WebServices services)
    : m_web(web), m_services(std::move(services))
{
}

Platform::WebHandle GeminiClient::stream(const QString& query, const QString& key, const QString& model, bool grounded,
                                         QObject* context, StreamCallbacks callbacks)
{
    auto flight = std::make_shared<Flight>();
    flight->callbacks = std::move(callbacks);
    flight->key = key.toStdString();
    const Platform::WebRequest request =
        m_services.request(Platform::WebService::Gemini,
                           Gemini::answerRequest(query.toStdString(), flight->key, model.toStdString(), grounded));

    Platform::WebStream web;
    web.head = [flight](const Platform::WebResponse& head) { flight->status = head.status; };
    web.chunk = [flight](const QByteArray& bytes) {
        const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (flight->status == 200) {
            flight->yield(flight->events.feed(text));
            return;
        }
        // An error body is only read up to its limit; the rest is never fetched.
        if (!flight->errorBody.feed(text)) {
            flight->request.cancel();
            flight->refused();
        }
    };
    web.done = [flight](const Platform::WebResponse& end) {
        if (end.failed()) {
            // A body cut short drops its unfinished last line.
            StreamEnd outcome;
            outcome.kind = StreamEnd::Kind::Failed;
            outcome.description = end.failureText;
            flight->end(outcome);
            return;
        }
        // A refusal whose body stayed within the limit is reported here, once the body is
        // complete.
        if (end.status != 200) {
            flight->status = end.status;
            flight->refused();
            return;
        }
        // Events still held by the parser go out first, so the end follows the last piece.
        flight->yield(flight->events.finish());
        flight->end({});
    };
    // The chunk handler cancels through this handle, so it must be stored before the first chunk
    // arrives.
    flight->request = m_web.stream(request, context, std::move(web));
    // Captures a copy of the handle, not the flight: the flight owns this state, and owning it
    // back would keep both alive for good.
    flight->outer->abort = [request = flight->request]() mutable { request.cancel(); };
    return Platform::WebHandle(flight->outer);
}

void GeminiClient::availableModels(const QString& key, QObject* context,
                                   std::function<void(std::vector<std::string>)> done)
{
    // A kept list is still delivered through the event loop, so callers see the same order of
    // events as with a real request.
    if (auto models = m_models->get()) {
        QMetaObject::invokeMethod(
            context, [done = std::move(done), list = std::move(*models)] { done(list); }, Qt::QueuedConnection);
        return;
    }
    const Platform::WebRequest request =
        m_services.request(Platform::WebService::Gemini, Gemini::modelListRequest(key.toStdString()));
    // Shares the cache instead of capturing the client, so storing the reply does not depend on
    // the client still existing.
    m_web.send(request, context, [cache = m_models, done = std::move(done)](const Platform::WebResponse& response) {
        std::vector<std::string> models;
        if (response.isOk())
            models = Gemini::readModelList(std::string_view(response.body.constData(), response.body.size()));
        // Offered before the list is moved into the callback. After a failure the list is empty.
        cache->offer(models);
        done(std::move(models));
    });
}
