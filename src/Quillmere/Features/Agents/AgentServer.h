#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <QMutex>

#include <atomic>
#include <functional>
#include <vector>

class AgentStore;
class AgentServerWorker;

namespace Platform {
class Clock;
}

/// The loopback HTTP/1.1 server that the coding agents' hooks post to. It listens on
/// 127.0.0.1 only, on its own thread "quillmere.agent-server"; every store call is handed
/// to the GUI thread. Which request goes where, and the token it needs, is AgentRouter's.
/// Lives on the GUI thread.
class AgentServer final : public QObject {
    Q_OBJECT

public:
    static constexpr double kHoldSeconds = 540;

    /// A server feeding `store`; `clock` times the hold of permission requests.
    AgentServer(AgentStore* store, Platform::Clock& clock, QObject* parent = nullptr);
    ~AgentServer() override;

    /// Loads the token and starts listening on 127.0.0.1:`port` (0 picks a free port).
    /// Returns once the listener is up or has failed; both are logged. Called once.
    void start(int port);
    /// The shared token; empty until start() loaded it.
    QString token() const { return m_token; }
    /// The port being listened on; 0 when not listening.
    int port() const { return m_port.load(); }

    /// How long a permission request is held before it is answered 204.
    double holdSeconds() const { return m_holdSeconds; }
    void setHoldSeconds(double seconds) { m_holdSeconds = seconds; }

    /// What one peer may cost the server. Set before start().
    struct Limits {
        /// A connection's request must arrive whole within this time; a held request, once
        /// read, is no longer timed by it.
        double requestSeconds = 10;
        /// Connections held at once. Past it a new connection takes the place of the oldest
        /// one still waiting for its request; when all are held prompts it is closed at
        /// once. The server also keeps to half of the descriptors the process may open.
        int connections = 512;
        /// The header block, read before the token is known.
        qsizetype headerBytes = 65'536;
        /// The body of a request that carries the token.
        qsizetype bodyBytes = 4'194'304;
        /// Everything buffered by all connections together.
        qsizetype totalBytes = 67'108'864;
    };
    const Limits& limits() const { return m_limits; }
    void setLimits(const Limits& limits) { m_limits = limits; }

    /// Reads ~/.quillmere/token, or makes a new token in a private file (AgentToken).
    static QString loadOrCreateToken();

private:
    friend class AgentServerWorker;

    // Runs `work` on this (GUI) thread after all work queued before it. Consecutive calls
    // share one wake-up of the GUI thread. Any thread.
    void post(std::function<void()> work);
    // Between these two (server thread), posted work waits: the GUI thread is woken once at
    // the end, for all of it.
    void holdWakes();
    void releaseWakes();
    // Whether posted work waits for the GUI thread.
    bool hasPosted();
    void runPosted();

    QPointer<AgentStore> m_store;
    Platform::Clock& m_clock;
    QThread m_thread;
    AgentServerWorker* m_worker = nullptr;
    QString m_token;
    std::atomic<int> m_port{0};
    double m_holdSeconds = kHoldSeconds;
    Limits m_limits;
    QMutex m_postedMutex;
    std::vector<std::function<void()>> m_posted;
    bool m_postedScheduled = false;
    bool m_wakesHeld = false;
};
