#include "Features/Agents/AgentServer.h"

#include "Features/Agents/AgentRouter.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Agents/AgentToken.h"
#include "Features/Agents/HTTPRequest.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"

#include <QMutex>
#include <QSocketNotifier>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

using NotchCore::AgentEvent;
using NotchCore::PermissionDecision;

namespace {

constexpr qsizetype kReadChunk = 65'536;
// How long work for the GUI thread may wait for more: a stream of requests wakes it once
// for all that came meanwhile, instead of taking a core from the server at each one.
constexpr std::chrono::milliseconds kWakeDelay{4};

// The one answer of a held permission request. The decision and the time-out answer from
// the GUI thread, a failed connection from the server thread; the first one wins.
struct ReplyGuard {
    QMutex mutex;
    bool replied = false;
    // Runs on the GUI thread; set once the store holds the approval.
    std::function<void()> expiry;
    // The held connection; looked up on the server thread only.
    quint64 connection = 0;
    // Read on the GUI thread only.
    QPointer<AgentServer> server;
};

} // namespace

/// The listener and its connections; lives on the server thread. One epoll set holds the
/// listening socket and every connection, so the event loop watches a single descriptor.
class AgentServerWorker final : public QObject {
public:
    AgentServerWorker(AgentServer* server, const QString& token, const AgentServer::Limits& limits)
        : m_server(server), m_router(token), m_limits(limits)
    {
    }
    ~AgentServerWorker() override;

    bool listen(int port);
    void respond(quint64 id, int status, const QByteArray& body);

private:
    void respondWith(quint64 id, const QByteArray& bytes);

    enum class Stage { reading, held, writing };
    struct Connection {
        int fd = -1;
        Stage stage = Stage::reading;
        bool added = false;
        quint32 watched = 0;
        HTTPRequestReader reader;
        // What this connection counts in m_buffered.
        qsizetype buffered = 0;
        QByteArray out;
        qsizetype sent = 0;
        bool peerClosed = false;
        std::shared_ptr<ReplyGuard> guard;
    };

    void dispatch();
    // Serves up to `maxEvents` ready descriptors; returns how many were ready.
    int dispatchReady(int maxEvents);
    void accept();
    void receive(quint64 id);
    void discard(quint64 id);
    void flush(quint64 id);
    void route(HTTPRequest request, quint64 id);
    void hold(AgentEvent event, quint64 id);
    void fail(quint64 id);
    void watch(Connection& connection, quint64 id, quint32 events);
    void cancel(quint64 id);
    void pauseAccepting();
    void expireRequests();
    bool dropOldestUnread();
    static double now();

    // Outlives this worker: the server stops the thread before it goes.
    AgentServer* m_server;
    AgentRouter m_router;
    const AgentServer::Limits m_limits;
    int m_connectionLimit = 0;
    bool m_atLimit = false;
    int m_listenFd = -1;
    int m_epollFd = -1;
    QSocketNotifier* m_notifier = nullptr;
    bool m_acceptPaused = false;
    quint64 m_nextId = 1;
    std::unordered_map<quint64, Connection> m_connections;
    qsizetype m_buffered = 0;
    // Request deadlines in the order of the connections, which is their order in time.
    std::deque<std::pair<double, quint64>> m_deadlines;
    QTimer* m_deadlineTimer = nullptr;
    QTimer* m_wakeTimer = nullptr;
    QByteArray m_chunk;
};

AgentServerWorker::~AgentServerWorker()
{
    // Closed without running any handler: the held requests' answers find nothing to send.
    delete m_notifier;
    for (auto& [id, connection] : m_connections)
        ::close(connection.fd);
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    if (m_epollFd >= 0)
        ::close(m_epollFd);
}

double AgentServerWorker::now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool AgentServerWorker::listen(int port)
{
    const auto failed = [](const char* what) {
        Log::info(QStringLiteral("Agent server could not start: ") + QString::fromLatin1(what) + QStringLiteral(": ")
                  + QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    m_epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_epollFd < 0)
        return failed("epoll");
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return failed("socket");
    const int on = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return failed("bind");
    if (::listen(m_listenFd, SOMAXCONN) != 0)
        return failed("listen");
    socklen_t length = sizeof address;
    if (::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return failed("getsockname");
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = 0;
    if (::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_listenFd, &event) != 0)
        return failed("epoll");

    // The rest of the program (log file, GUI thread wake-ups, windows) needs descriptors
    // too: the connections may take half of what the process can open.
    m_connectionLimit = std::max(1, m_limits.connections);
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        m_connectionLimit = int(std::min<rlim_t>(rlim_t(m_connectionLimit), std::max<rlim_t>(1, files.rlim_cur / 2)));

    m_chunk.resize(kReadChunk);
    m_deadlineTimer = new QTimer(this);
    m_deadlineTimer->setSingleShot(true);
    m_deadlineTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_deadlineTimer, &QTimer::timeout, this, [this] { expireRequests(); });
    m_wakeTimer = new QTimer(this);
    m_wakeTimer->setSingleShot(true);
    m_wakeTimer->setTimerType(Qt::PreciseTimer);
    m_wakeTimer->setInterval(kWakeDelay);
    QObject::connect(m_wakeTimer, &QTimer::timeout, this, [this] { m_server->releaseWakes(); });
    m_notifier = new QSocketNotifier(m_epollFd, QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this] { dispatch(); });
    m_server->m_port = ntohs(address.sin_port);
    Log::info(QStringLiteral("Agent server listening on 127.0.0.1:") + QString::number(m_server->m_port.load()));
    return true;
}

void AgentServerWorker::dispatch()
{
    // What the round hands to the GUI thread goes in one wake-up, sent after its replies
    // and a short wait for more.
    const bool waking = m_wakeTimer->isActive();
    if (!waking)
        m_server->holdWakes();
    // Under load, connections that arrived meanwhile are served without going back through
    // the event loop's poll; the rounds are bounded so timers and answers still get their turn.
    constexpr int kMaxEvents = 64;
    constexpr int kMaxRounds = 16;
    for (int round = 0; round < kMaxRounds; ++round) {
        if (dispatchReady(kMaxEvents) == 0)
            break;
    }
    if (waking)
        return;
    if (m_server->hasPosted())
        m_wakeTimer->start();
    else
        m_server->releaseWakes();
}

int AgentServerWorker::dispatchReady(int maxEvents)
{
    epoll_event events[64];
    const int count = ::epoll_wait(m_epollFd, events, std::min(maxEvents, 64), 0);
    for (int i = 0; i < count; ++i) {
        const quint64 id = events[i].data.u64;
        if (id == 0) {
            accept();
            continue;
        }
        const auto found = m_connections.find(id);
        if (found == m_connections.end())
            continue;
        switch (found->second.stage) {
        case Stage::reading:
            receive(id);
            break;
        case Stage::held:
            // A reset or closed connection; a peer that only finished sending is still there.
            if (events[i].events & (EPOLLERR | EPOLLHUP))
                fail(id);
            else
                discard(id);
            break;
        case Stage::writing:
            flush(id);
            break;
        }
    }
    return std::max(count, 0);
}

void AgentServerWorker::accept()
{
    // One a wake-up: the listener stays ready while more are waiting.
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
            return;
        Log::info(QStringLiteral("Agent server failed: ") + QString::fromLocal8Bit(std::strerror(errno)));
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            pauseAccepting();
        return;
    }
    if (m_connections.size() >= size_t(m_connectionLimit) && !dropOldestUnread()) {
        // Every connection is a held prompt: the new one is closed at once, so its peer
        // sees the end instead of waiting in the backlog.
        ::close(fd);
        if (!std::exchange(m_atLimit, true))
            Log::info(QStringLiteral("Agent server holds ") + QString::number(m_connectionLimit)
                      + QStringLiteral(" prompts; refusing new connections until some end"));
        return;
    }
    if (m_atLimit && m_connections.size() < size_t(m_connectionLimit) / 2)
        m_atLimit = false;
    const quint64 id = m_nextId++;
    Connection& connection = m_connections[id];
    connection.fd = fd;
    connection.reader = HTTPRequestReader(m_limits.headerBytes, m_limits.bodyBytes);
    const double deadline = now() + m_limits.requestSeconds;
    m_deadlines.emplace_back(deadline, id);
    if (!m_deadlineTimer->isActive())
        m_deadlineTimer->start(std::chrono::milliseconds(qint64(std::ceil(m_limits.requestSeconds * 1000))));
    // The request usually arrived with the connection.
    receive(id);
}

bool AgentServerWorker::dropOldestUnread()
{
    // A flood of idle connections must not lock out the hooks: the oldest one whose request
    // has not arrived makes way. Deadlines are in the order of the connections.
    while (!m_deadlines.empty()) {
        const quint64 id = m_deadlines.front().second;
        m_deadlines.pop_front();
        const auto found = m_connections.find(id);
        if (found != m_connections.end() && found->second.stage == Stage::reading) {
            cancel(id);
            return true;
        }
    }
    return false;
}

void AgentServerWorker::expireRequests()
{
    const double time = now();
    while (!m_deadlines.empty() && m_deadlines.front().first <= time) {
        const quint64 id = m_deadlines.front().second;
        m_deadlines.pop_front();
        const auto found = m_connections.find(id);
        // Not whole in time: closed without a reply.
        if (found != m_connections.end() && found->second.stage == Stage::reading)
            cancel(id);
    }
    if (!m_deadlines.empty())
        m_deadlineTimer->start(std::chrono::milliseconds(qint64(std::ceil((m_deadlines.front().first - time) * 1000))));
}

void AgentServerWorker::pauseAccepting()
{
    // Out of descriptors: the ready listener would spin the loop; try again shortly.
    if (m_acceptPaused)
        return;
    m_acceptPaused = true;
    ::epoll_ctl(m_epollFd, EPOLL_CTL_DEL, m_listenFd, nullptr);
    QTimer::singleShot(100, this, [this] {
        m_acceptPaused = false;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = 0;
        ::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_listenFd, &event);
    });
}

void AgentServerWorker::watch(Connection& connection, quint64 id, quint32 events)
{
    if (connection.added && connection.watched == events)
        return;
    epoll_event event{};
    event.events = events;
    event.data.u64 = id;
    ::epoll_ctl(m_epollFd, connection.added ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, connection.fd, &event);
    connection.added = true;
    connection.watched = events;
}

void AgentServerWorker::receive(quint64 id)
{
    using Status = HTTPRequestReader::Status;
    Connection& connection = m_connections.at(id);
    for (;;) {
        const ssize_t n = ::recv(connection.fd, m_chunk.data(), size_t(m_chunk.size()), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            watch(connection, id, EPOLLIN | EPOLLRDHUP);
            return;
        }
        if (n <= 0) {
            // Gone before a whole request: cancelled without a reply.
            cancel(id);
            return;
        }
        QByteArrayView bytes(m_chunk.constData(), n);
        Status status = Status::reading;
        while (!bytes.isEmpty()) {
            qsizetype used = 0;
            status = connection.reader.feed(bytes, &used);
            bytes = bytes.sliced(used);
            // Only a request with the token may have its body kept; others are answered
            // without it.
            if (status == Status::head && !m_router.authorized(connection.reader.request()))
                connection.reader.discardBody();
            if (status != Status::reading && status != Status::head)
                break;
        }
        m_buffered += connection.reader.buffered() - connection.buffered;
        connection.buffered = connection.reader.buffered();
        if (status == Status::tooLarge || m_buffered > m_limits.totalBytes) {
            cancel(id);
            return;
        }
        if (status == Status::malformed) {
            respond(id, 400, {});
            return;
        }
        if (status == Status::whole) {
            HTTPRequest request = connection.reader.takeRequest();
            m_buffered -= connection.buffered;
            connection.buffered = 0;
            try {
                route(std::move(request), id);
            } catch (const std::exception& error) {
                Log::info(QStringLiteral("Agent server failed: ") + QString::fromUtf8(error.what()));
                cancel(id);
            }
            return;
        }
    }
}

void AgentServerWorker::discard(quint64 id)
{
    // A held connection only waits for its answer: anything more it sends is ignored. The
    // end of its data (a peer that half-closed after sending) is no failure.
    Connection& connection = m_connections.at(id);
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(connection.fd, chunk, sizeof chunk, 0);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n == 0) {
            connection.peerClosed = true;
            // Errors and hang-ups are reported whatever is watched.
            watch(connection, id, 0);
            return;
        }
        fail(id);
        return;
    }
}

void AgentServerWorker::route(HTTPRequest request, quint64 id)
{
    const AgentRouter::Outcome outcome = m_router.route(request);
    switch (outcome.kind) {
    case AgentRouter::Outcome::Kind::reply:
        break;
    case AgentRouter::Outcome::Kind::record:
        // Decoded on the GUI thread, after the answer: the route already knows that it decodes.
        m_server->post([server = m_server, request = std::move(request)] {
            auto event = AgentRouter::event(request);
            if (event.ok() && server->m_store)
                server->m_store->record(event.value());
        });
        break;
    case AgentRouter::Outcome::Kind::hold: {
        auto event = AgentRouter::event(request);
        if (event.ok())
            hold(std::move(event).value(), id);
        else
            respond(id, 400, {});
        return;
    }
    }
    respondWith(id, outcome.reply);
}

void AgentServerWorker::hold(AgentEvent event, quint64 id)
{
    auto guard = std::make_shared<ReplyGuard>();
    guard->connection = id;
    Connection& connection = m_connections.at(id);
    connection.stage = Stage::held;
    connection.guard = guard;
    // Its end of data may already be waiting: read on.
    watch(connection, id, EPOLLIN);

    m_server->post([server = m_server, guard, event = std::move(event)] {
        guard->server = server;
        // GUI thread: sends `status` and `body` unless the request is already answered.
        const auto answer = [guard](int status, const QByteArray& body) {
            QMutexLocker lock(&guard->mutex);
            if (guard->replied)
                return;
            guard->replied = true;
            AgentServer* owner = guard->server.data();
            if (!owner || !owner->m_worker)
                return;
            AgentServerWorker* worker = owner->m_worker;
            QMetaObject::invokeMethod(
                worker, [worker, id = guard->connection, status, body] { worker->respond(id, status, body); },
                Qt::QueuedConnection);
        };

        const QPointer<AgentStore> store = server->m_store;
        if (!store) {
            answer(204, {});
            return;
        }
        const std::string eventName = event.hook_event_name;
        const QUuid id = store->requestApproval(event, [answer, eventName](PermissionDecision decision) {
            answer(200, QByteArray::fromStdString(NotchCore::claudeHookOutput(decision, eventName)));
        });

        bool answered = false;
        {
            QMutexLocker lock(&guard->mutex);
            answered = guard->replied;
            if (!answered) {
                guard->expiry = [store, id] {
                    if (store)
                        store->expire(id);
                };
            }
        }
        // The connection failed while the store was recording the approval.
        if (answered)
            store->expire(id);

        server->m_clock.after(server->m_holdSeconds, server, [answer, store, id] {
            answer(204, {});
            if (store)
                store->expire(id);
        });
    });
}

void AgentServerWorker::fail(quint64 id)
{
    // A held connection that fails expires its approval (once the store holds it) and is
    // cancelled; later answers find the request answered and send nothing.
    const std::shared_ptr<ReplyGuard> guard = m_connections.at(id).guard;
    std::function<void()> expiry;
    {
        QMutexLocker lock(&guard->mutex);
        if (!guard->replied) {
            guard->replied = true;
            expiry = std::exchange(guard->expiry, {});
        }
    }
    if (expiry)
        m_server->post(std::move(expiry));
    cancel(id);
}

void AgentServerWorker::respond(quint64 id, int status, const QByteArray& body)
{
    const auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    if (status < 1) {
        cancel(id);
        return;
    }
    respondWith(id, AgentRouter::reply(status, body));
}

void AgentServerWorker::respondWith(quint64 id, const QByteArray& bytes)
{
    Connection& connection = m_connections.at(id);
    connection.stage = Stage::writing;
    connection.out = bytes;
    connection.sent = 0;
    flush(id);
}

void AgentServerWorker::flush(quint64 id)
{
    Connection& connection = m_connections.at(id);
    while (connection.sent < connection.out.size()) {
        const ssize_t n = ::send(connection.fd, connection.out.constData() + connection.sent,
                                 static_cast<size_t>(connection.out.size() - connection.sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            watch(connection, id, EPOLLOUT);
            return;
        }
        if (n < 0)
            break;
        connection.sent += n;
    }
    cancel(id);
}

void AgentServerWorker::cancel(quint64 id)
{
    const auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    // Closing also takes the descriptor out of the epoll set.
    ::close(found->second.fd);
    m_buffered -= found->second.buffered;
    m_connections.erase(found);
    // Ended connections leave the front of the deadlines at once: under a stream of
    // requests they would otherwise pile up and wake the deadline timer again and again.
    while (!m_deadlines.empty() && !m_connections.contains(m_deadlines.front().second))
        m_deadlines.pop_front();
}

AgentServer::AgentServer(AgentStore* store, Platform::Clock& clock, QObject* parent)
    : QObject(parent), m_store(store), m_clock(clock)
{
    m_thread.setObjectName(QStringLiteral("quillmere.agent-server"));
}

AgentServer::~AgentServer()
{
    if (!m_thread.isRunning())
        return;
    AgentServerWorker* worker = std::exchange(m_worker, nullptr);
    QMetaObject::invokeMethod(
        worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void AgentServer::start(int port)
{
    if (m_thread.isRunning()) {
        Log::info(QStringLiteral("Agent server is already running"));
        return;
    }
    m_token = loadOrCreateToken();
    if (!m_store)
        Log::info(QStringLiteral("Agent server has no agent store: events will be dropped"));
    if (port < 0 || port > 65535) {
        Log::info(QStringLiteral("Agent server could not start: port ") + QString::number(port)
                  + QStringLiteral(" is out of range"));
        return;
    }
    m_thread.start();
    m_worker = new AgentServerWorker(this, m_token, m_limits);
    m_worker->moveToThread(&m_thread);
    bool listening = false;
    AgentServerWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, port, &listening] { listening = worker->listen(port); }, Qt::BlockingQueuedConnection);
    if (!listening) {
        QMetaObject::invokeMethod(
            worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
        m_worker = nullptr;
        m_thread.quit();
        m_thread.wait();
    }
}

void AgentServer::post(std::function<void()> work)
{
    QMutexLocker lock(&m_postedMutex);
    m_posted.push_back(std::move(work));
    if (m_wakesHeld || std::exchange(m_postedScheduled, true))
        return;
    QMetaObject::invokeMethod(
        this, [this] { runPosted(); }, Qt::QueuedConnection);
}

void AgentServer::holdWakes()
{
    QMutexLocker lock(&m_postedMutex);
    m_wakesHeld = true;
}

bool AgentServer::hasPosted()
{
    QMutexLocker lock(&m_postedMutex);
    return !m_posted.empty();
}

void AgentServer::releaseWakes()
{
    QMutexLocker lock(&m_postedMutex);
    m_wakesHeld = false;
    if (m_posted.empty() || std::exchange(m_postedScheduled, true))
        return;
    QMetaObject::invokeMethod(
        this, [this] { runPosted(); }, Qt::QueuedConnection);
}

void AgentServer::runPosted()
{
    std::vector<std::function<void()>> work;
    {
        QMutexLocker lock(&m_postedMutex);
        work.swap(m_posted);
        m_postedScheduled = false;
    }
    for (auto& item : work)
        item();
}

QString AgentServer::loadOrCreateToken()
{
    return AgentToken::loadOrCreate();
}
