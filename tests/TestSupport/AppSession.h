#pragma once

#include "ChildProcess.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace Testing {

/// The program under test on a session bus of its own, so that another test's running
/// instance cannot take the launch over: the bus, then (after whatever else the test starts
/// on that bus) the program, once it says it is ready.
class AppSession {
public:
    /// Starts the bus for `env`; the failure's text, or empty.
    QString startBus(QProcessEnvironment env, int ms)
    {
        const QString address = startSessionBus(m_bus, env, ms);
        if (address.isEmpty())
            return QStringLiteral("dbus-daemon did not start");
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        m_env = env;
        return {};
    }

    /// Starts `program` with env() until it says it is ready; the failure's text with the
    /// program's output, or empty.
    QString startApp(const QString& program, const QStringList& arguments, int ms)
    {
        if (startUntilReady(m_app, program, arguments, m_env, ms))
            return {};
        return QStringLiteral("the program did not get ready:\n") + QString::fromUtf8(m_app.output());
    }

    /// Both, for a test that starts nothing else on the bus.
    QString start(const QProcessEnvironment& env, const QString& program, int ms)
    {
        const QString why = startBus(env, ms);
        return why.isEmpty() ? startApp(program, {}, ms) : why;
    }

    /// The environment of everything on the bus (its address included); what a test adds
    /// before startApp() reaches the program.
    QProcessEnvironment& env() { return m_env; }
    const QProcessEnvironment& env() const { return m_env; }
    QString address() const { return m_env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); }
    Child& app() { return m_app; }

private:
    // The program stops before its bus.
    Child m_bus;
    QProcessEnvironment m_env;
    Child m_app;
};

} // namespace Testing
