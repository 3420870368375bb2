/*
 * Puts the stores back after demos, posts one permission request to the local hook server and
 * words the caption about a display's cut-out. The functions work only on what is passed in, so
 * they can run without an open settings window. Reverting runs straight through on the calling
 * thread, while the self-test returns at once and finishes in a callback that frees its own
 * network objects. Demo timers are told from the user's by label alone, which ties the label list
 * to the code that starts such timers.
 */
#include "Settings/PlaygroundTab.h"

#include "Base/Prefs.h"
#include "Features/Agents/AgentServer.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Calendar/CalendarStore.h"
#include "Features/Music/MusicController.h"
#include "Features/Timers/TimerStore.h"
#include "Notch/NotchController.h"
#include "Notch/NotchManager.h"
#include "Notch/NotchState.h"
#include "Platform/Log.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <cmath>

const QStringList& PlaygroundTab::demoTimerLabels()
{
    // revertToNormal() compares whole labels, case included, so a demo that starts a timer under a
    // new label needs that label listed here, or its timer survives the revert.
    static const QStringList labels{QStringLiteral("Playground"), QStringLiteral("Tea")};
    return labels;
}

void PlaygroundTab::revertToNormal(const Stores& stores)
{
    // The now-playing state is cleared even when the mock was off (a real track goes too, until
    // the next poll); the controller clears only on a change, so the mock is switched through on.
    if (!stores.music.mockEnabled())
        stores.music.setMockEnabled(true);
    stores.music.setMockEnabled(false);
    stores.music.setMockKind(MediaKind::music);
    for (NotchController* controller : stores.notches.controllers())
        controller->state().setLyricsOpen(false);
    stores.agents.clearSimulation();
    stores.calendar.removeDemoMeetings();
    // Looping over a held copy keeps the iteration valid when cancel() changes the store's own
    // list.
    const QList<NotchTimer> timers = stores.timers.timers();
    for (const NotchTimer& timer : timers) {
        if (demoTimerLabels().contains(timer.label))
            stores.timers.cancel(timer);
    }
    stores.timers.stopRinging();
    stores.notches.clearToast();
    const QList<NotchController*> controllers = stores.notches.controllers();
    for (NotchController* controller : controllers)
        controller->close();
    if (stores.prefs.forcedStyle() != DisplayStyle::auto_)
        stores.prefs.setForcedStyle(DisplayStyle::auto_);
    if (stores.prefs.notchHidden())
        stores.prefs.setNotchHidden(false);
    Log::info(QStringLiteral("Playground: reverted to normal"));
}

QByteArray PlaygroundTab::selfTestBody()
{
    // The literals join into one line with nothing between them, so each piece carries its own
    // trailing comma.
    return QByteArrayLiteral("{\"session_id\":\"selftest\",\"hook_event_name\":\"PermissionRequest\","
                             "\"cwd\":\"/tmp/selftest\",\"tool_name\":\"Bash\","
                             "\"tool_input\":{\"command\":\"echo hello from the HTTP self-test\"}}");
}

void PlaygroundTab::selfTest(int port, const AgentServer& server)
{
    // The token is a secret: it goes only to the listener we own, never to whoever holds the port.
    if (port <= 0 || server.port() != port) {
        Log::info(QStringLiteral("Self-test reply -1: the hook server is not listening on port %1, so nothing was sent")
                      .arg(port));
        return;
    }
    // The manager has no parent because it must outlive this call; the finished handler deletes
    // it.
    auto* network = new QNetworkAccessManager();
    // With an application-wide proxy in force, the request and its token header could otherwise
    // leave this machine.
    network->setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/permission").arg(port)));
    request.setRawHeader("X-Quillmere-Token", server.token().toUtf8());
    // Milliseconds. A timeout aborts the reply, which still emits finished, so the handler below
    // logs and cleans up in that case too.
    request.setTransferTimeout(600 * 1000);
    QNetworkReply* reply = network->post(request, selfTestBody());
    QObject::connect(reply, &QNetworkReply::finished, network, [network, reply] {
        // The attribute is missing when no HTTP answer arrived, for instance on a refused
        // connection; that is logged as -1.
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = code.isValid() ? code.toInt() : -1;
        const QByteArray body = reply->readAll();
        QString text;
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder knows of an error only after decoding, so this comes before hasError() is
        // asked.
        const QString decoded = utf8.decode(body);
        // A readable body wins even beside an error status. An empty or non-UTF-8 one gives way to
        // the network error's text, and without such an error the text stays empty.
        if (!body.isEmpty() && !utf8.hasError())
            text = decoded;
        else if (reply->error() != QNetworkReply::NoError)
            text = reply->errorString();
        Log::info(QStringLiteral("Self-test reply %1: %2").arg(status).arg(text));
        // Both objects are still in use while the signal is delivered, so the event loop deletes
        // them afterwards.
        reply->deleteLater();
        network->deleteLater();
    });
}

QString PlaygroundTab::cutoutCaption(std::optional<QSizeF> cutout)
{
    if (!cutout)
        return QStringLiteral("No notch on this display, so there's nothing to outline.");
    // Cuts towards zero, so 179.8 reads "179". Infinity and NaN become "?" because converting them
    // to an integer is undefined.
    auto whole = [](double value) {
        return std::isfinite(value) ? QString::number(static_cast<qint64>(std::trunc(value))) : QStringLiteral("?");
    };
    return QStringLiteral("This display's notch is ") + whole(cutout->width()) + QStringLiteral(" × ")
        + whole(cutout->height())
        + QStringLiteral(" pt. A dashed outline traces it: green means nothing is hidden under the camera, red "
                         "marks what is (also written to the log).");
}

QString PlaygroundTab::cutoutCaption(const NotchManager& notches)
{
    for (NotchController* controller : notches.controllers()) {
        if (controller->state().style() == NotchState::Style::notch)
            return cutoutCaption(controller->state().baseSize());
    }
    return cutoutCaption(std::nullopt);
}
