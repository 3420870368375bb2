#pragma once

#include "Features/Timers/IntentBridge.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

class AppBusAdaptor;

/// Keeps one running Quillmere per session: the first process owns the session-bus name
/// "org.quillmere.Quillmere"; a later one hands its URLs to it and ends.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kService = "org.quillmere.Quillmere";
    static constexpr const char* kPath = "/org/quillmere/Quillmere";
    static constexpr const char* kInterface = "org.quillmere.Quillmere";

    enum class Role {
        Primary, ///< this process owns the name and receives URLs
        Forwarded, ///< another process owns it and took the URLs
        Failed, ///< another process owns it but did not take the URLs
        Standalone, ///< no session bus: this process runs on its own
    };

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    /// Claims the name, or hands `urls` over, in order, to the process that owns it. Waits for
    /// the bus without running the event loop.
    Role claim(const QStringList& urls);
    /// Answers the timer actions on the bus through `intents` (which must outlive this); calls
    /// that came earlier wait for it.
    void serveIntents(const IntentBridge& intents);

signals:
    /// A URL handed over by a later launch.
    void openRequested(const QString& url);

private:
    QDBusConnection m_bus;
    AppBusAdaptor* m_adaptor = nullptr;
};
