#pragma once

#include "Platform/WebClient.h"

#include <QList>
#include <QNetworkProxy>

#include <memory>
#include <unordered_map>

class QNetworkAccessManager;
class QNetworkReply;

namespace Platform {

class Clock;

/// The web client over Qt Network. Requests to a loopback address never go through a
/// proxy; every other request uses the system's proxy settings. Only http and https
/// addresses are fetched. Time-outs run on `clock`. GUI thread only.
class QtWebClient final : public WebClient {
public:
    explicit QtWebClient(Clock& clock);
    ~QtWebClient() override;
    QtWebClient(const QtWebClient&) = delete;
    QtWebClient& operator=(const QtWebClient&) = delete;

    WebHandle send(const WebRequest& request, QObject* context, std::function<void(const WebResponse&)> done) override;
    WebHandle stream(const WebRequest& request, QObject* context, WebStream callbacks) override;

    /// The proxies a request to `url` may use, in order.
    static QList<QNetworkProxy> proxiesFor(const QUrl& url);

private:
    struct Flight;
    WebHandle start(const WebRequest& request, QObject* context, std::shared_ptr<Flight> flight);
    void armTimeout(const std::shared_ptr<Flight>& flight, double seconds);
    void finish(const std::shared_ptr<Flight>& flight);

    Clock& m_clock;
    QNetworkAccessManager& manager();

    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::unordered_map<QNetworkReply*, std::shared_ptr<WebHandle::State>> m_inFlight;
};

} // namespace Platform
