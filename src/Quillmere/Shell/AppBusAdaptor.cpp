/*
 * Passes URLs from the session bus on as a signal and answers the timer calls, keeping those that
 * arrive before the intent bridge exists. A kept call is stored as its whole message, and early
 * and late calls share answer(), so both are worked out alike.
 */
#include "Shell/AppBusAdaptor.h"

#include "Features/Timers/TimerIntents.h"
#include "Shell/RawUrl.h"

#include <utility>

AppBusAdaptor::AppBusAdaptor(QObject* parent, const QDBusConnection& bus) : QDBusAbstractAdaptor(parent), m_bus(bus)
{
}

void AppBusAdaptor::serveIntents(const IntentBridge& intents)
{
    m_intents = &intents;
    // The list is emptied before the loop, so no call is answered twice. The bridge is set first
    // because answer() dereferences it.
    for (const QDBusMessage& call : std::exchange(m_held, {}))
        m_bus.send(call.createReply(answer(call)));
}

void AppBusAdaptor::OpenURL(const QString& url)
{
    if (RawUrl::refusedAsTooLong(url))
        return;
    emit openRequested(url);
}

// The unnamed parameters only shape the D-Bus signature; the values are read from the message.
QString AppBusAdaptor::StartTimer(double, const QString&, const QDBusMessage& message)
{
    return answerOrHold(message);
}

QString AppBusAdaptor::CancelTimers(const QDBusMessage& message)
{
    return answerOrHold(message);
}

QString AppBusAdaptor::answerOrHold(const QDBusMessage& message)
{
    if (!m_intents) {
        // Answered once the launch has installed the bridge, so no call meets an empty one.
        message.setDelayedReply(true);
        m_held.append(message);
        // Qt sends no reply for a call marked as delayed, so this value goes nowhere.
        return {};
    }
    return answer(message);
}

QString AppBusAdaptor::answer(const QDBusMessage& message) const
{
    if (message.member() == QLatin1String("CancelTimers"))
        return CancelNotchTimers{}.perform(*m_intents);
    // value() tolerates a short list: a missing argument becomes 0 seconds or an empty label.
    const QList<QVariant> args = message.arguments();
    const double seconds = args.value(0).toDouble();
    const QString label = args.value(1).toString();
    return StartNotchTimer{seconds, label.isEmpty() ? std::nullopt : std::optional<QString>(label)}.perform(*m_intents);
}
