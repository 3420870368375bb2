#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

namespace Testing {

/// A child process that is stopped by its own pid when the test ends, passed or not. Its
/// standard output is collected as it arrives.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    QProcess& process() { return m_process; }
    QByteArray& output() { return m_output; }

    void start(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
    {
        m_process.setProcessEnvironment(env);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                         [this] { m_output += m_process.readAllStandardOutput(); });
        m_process.start(program, arguments);
    }

    bool running() const { return m_process.state() != QProcess::NotRunning; }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

/// Starts a session bus of the test's own in `bus`: its address, empty when none came within `ms`.
inline QString startSessionBus(Child& bus, const QProcessEnvironment& env, int ms)
{
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")}, env);
    if (!QTest::qWaitFor([&] { return bus.output().contains('\n') || !bus.running(); }, ms))
        return {};
    return QString::fromUtf8(bus.output().trimmed());
}

/// Starts `program` in `app` and waits up to `ms` for its ready line: whether it came and the
/// program still runs.
inline bool startUntilReady(Child& app, const QString& program, const QStringList& arguments,
                            const QProcessEnvironment& env, int ms)
{
    app.start(program, arguments, env);
    return QTest::qWaitFor([&] { return app.output().contains("Quillmere ready") || !app.running(); }, ms)
        && app.output().contains("Quillmere ready") && app.running();
}

} // namespace Testing
