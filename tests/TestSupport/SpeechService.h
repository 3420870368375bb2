/*
 * Runs speech-dispatcher as a child process for the lifetime of one object. The constructor blocks
 * until the socket file appears or a wait runs out, and the destructor stops the process. Check
 * ready() before giving address() to a client, since the address is built whether or not the start
 * succeeded.
 */
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTest>

namespace Testing {

// A speech-dispatcher of the test's own, on a private socket, speaking through the
// espeak-ng module to the test runner's null sink.
class SpeechService {
public:
    explicit SpeechService(const QString& dir) : m_socket(dir + QStringLiteral("/speechd.sock"))
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("speech-dispatcher"),
                        {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-c"),
                         QStringLiteral("unix_socket"), QStringLiteral("-S"), m_socket, QStringLiteral("-P"),
                         dir + QStringLiteral("/speechd.pid"), QStringLiteral("-L"), dir});
        // A started process may not be listening yet, so the socket file is awaited as well.
        m_ready = m_process.waitForStarted(5000) && QTest::qWaitFor([&] { return QFile::exists(m_socket); }, 10000);
    }
    ~SpeechService()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool ready() const { return m_ready; }
    QString address() const { return QStringLiteral("unix_socket:") + m_socket; }

private:
    QString m_socket;
    QProcess m_process;
    bool m_ready = false;
};

} // namespace Testing
