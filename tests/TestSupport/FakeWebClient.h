#pragma once

#include "Platform/WebClient.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace Testing {

/// A web client without sockets: canned answers by method and address, a record of
/// every request, and requests that stay pending until the test answers them. Answers
/// arrive on a later turn of the event loop, as from the real client. GUI thread only.
class FakeWebClient final : public Platform::WebClient {
public:
    FakeWebClient();
    ~FakeWebClient() override;

    /// Answers every request with this method and address (query and fragment ignored).
    /// A streamed request gets the body as one chunk, or `chunks` when given.
    void on(const QByteArray& method, const QUrl& url, Platform::WebResponse response, QList<QByteArray> chunks = {});

    Platform::WebHandle send(const Platform::WebRequest& request, QObject* context,
                             std::function<void(const Platform::WebResponse&)> done) override;
    Platform::WebHandle stream(const Platform::WebRequest& request, QObject* context,
                               Platform::WebStream callbacks) override;

    /// Requests made so far, in order.
    int count() const { return int(m_calls.size()); }
    const Platform::WebRequest& request(int index) const { return m_calls.at(index)->request; }
    /// Neither answered nor cancelled.
    bool isPending(int index) const;
    bool isCancelled(int index) const;

    /// Answers pending request `index` now (its head, body or chunks, and its end).
    void respond(int index, const Platform::WebResponse& response, const QList<QByteArray>& chunks = {});
    /// Sends part of a streamed body now (after a head of status 200 if none went yet).
    void chunk(int index, const QByteArray& bytes);

private:
    struct Call {
        Platform::WebRequest request;
        std::shared_ptr<Platform::WebHandle::State> state = std::make_shared<Platform::WebHandle::State>();
        QPointer<QObject> context;
        bool hadContext = false;
        bool cancelled = false;
        bool streamed = false;
        bool headSent = false;
        std::function<void(const Platform::WebResponse&)> done;
        Platform::WebStream callbacks;

        bool wanted() const { return state->active && (!hadContext || context); }
    };
    struct Canned {
        Platform::WebResponse response;
        QList<QByteArray> chunks;
    };

    Platform::WebHandle start(std::shared_ptr<Call> call);
    void deliver(const std::shared_ptr<Call>& call, const Platform::WebResponse& response,
                 const QList<QByteArray>& chunks);
    static QString key(const QByteArray& method, const QUrl& url);

    QObject m_queue;
    QHash<QString, Canned> m_canned;
    std::vector<std::shared_ptr<Call>> m_calls;
};

} // namespace Testing
