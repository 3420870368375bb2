#pragma once

#include "Features/Timers/IntentBridge.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>

/// The program's own session-bus interface "org.quillmere.Quillmere": later launches hand
/// their URLs to the running one through it, and scripts start and cancel timers with the
/// automation actions' answers.
class AppBusAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quillmere.Quillmere")

public:
    /// `bus` is the connection the object is served on (its late answers go there).
    AppBusAdaptor(QObject* parent, const QDBusConnection& bus);

    /// Answers the timer actions through `intents` from now on, which must outlive this; the
    /// calls that came before the launch installed the bridge are answered now, in order.
    void serveIntents(const IntentBridge& intents);

public slots:
    /// Runs one quillmere:// URL as if the desktop had opened it.
    void OpenURL(const QString& url);
    /// The "Start Timer" action: a timer of `seconds` named `label` (empty: the default name).
    QString StartTimer(double seconds, const QString& label, const QDBusMessage& message);
    /// The "Cancel Timers" action.
    QString CancelTimers(const QDBusMessage& message);

signals:
    void openRequested(const QString& url);

private:
    QString answerOrHold(const QDBusMessage& message);
    QString answer(const QDBusMessage& message) const;

    QDBusConnection m_bus;
    const IntentBridge* m_intents = nullptr;
    // Calls that came before the bridge was installed; answered once it is.
    QList<QDBusMessage> m_held;
};
