/*
 * Runs AgentServer on a real loopback port and compares its replies byte for byte, along with what
 * reaches the AgentStore. The server handles its sockets on a thread of its own and queues the
 * store's work to the GUI thread, so a test must let the event loop run before it looks at the
 * store. Client and QTest::qWaitFor do that, while blockingExchange and RawClient hold the loop
 * still on purpose. A permission request stays open until it is decided, times out or loses its
 * connection. Later fixtures shrink the limits, and the last one runs the hook program as a
 * separate process against the server.
 */
#include "Features/Agents/AgentServer.h"

#include "FakeClock.h"
#include "FakeSoundPlayer.h"
#include "Features/Agents/AgentStore.h"
#include "Platform/FileLimit.h"
#include "TempHome.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using NotchCore::PermissionDecision;
using Testing::readAll;
using Testing::writeAll;

namespace {

// An upper bound in milliseconds, not a delay: the waits end as soon as their condition holds, and
// only a failing test uses up the full ten seconds.
constexpr int kWaitMs = 10000;

// Compared as bytes, so the order of the keys and the absence of spaces are part of what is
// expected.
const QByteArray kAllowBody =
    R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})";
const QByteArray kDenyBody =
    R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"Denied from the notch"},"hookEventName":"PermissionRequest"}})";
// Written out because it has neither a Content-Type nor a Content-Length, both of which answer()
// always adds.
const QByteArray k204 = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";

// An empty body still gets its length: "{}" gives Content-Length: 2, and an error without a body
// gives Content-Length: 0.
QByteArray answer(const QByteArray& statusLine, const QByteArray& body)
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

/// One connection to the server, driven by the GUI thread's event loop.
class Client {
public:
    // The handlers are connected before the socket is, so nothing that happens during the connect
    // is missed.
    explicit Client(int port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { m_closed = true; });
        QObject::connect(&m_socket, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError error) {
            // A timeout only says that a wait ran out, the connection may still be up. Other
            // errors count as closed.
            if (error != QAbstractSocket::SocketTimeoutError)
                m_closed = true;
        });
        m_socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        m_socket.waitForConnected(kWaitMs);
        // Comes after the connect because the option needs an open socket. It switches off the
        // merging of small writes, which the tests with split requests depend on.
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }
    // write() alone only fills Qt's buffer until the event loop runs; flush() hands the bytes to
    // the system now.
    void send(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // Returns false when the connection is still open after kWaitMs. Its loop also runs the GUI
    // thread's other events, so store calls queued by the server take place during the wait. The
    // flag is tested first, because a signal that has already fired would not end the loop.
    bool waitClosed()
    {
        if (!m_closed) {
            QEventLoop loop;
            QObject::connect(&m_socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
            QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
            QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return m_closed;
    }
    /// Fails the connection: a reset, not the end of data that a half-close also sends.
    void drop()
    {
        // Linger switched on with a time of 0 makes the close discard unsent data and send a reset
        // in place of the normal end.
        const linger reset{1, 0};
        ::setsockopt(int(m_socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        m_socket.abort();
    }
    const QByteArray& received() const { return m_received; }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_closed = false;
};

// A blocking exchange that leaves the GUI thread's event loop alone.
QByteArray blockingExchange(int port, const QByteArray& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Ten seconds for each recv(), not for the exchange. When one runs out, recv() fails and the
    // loop below ends with what has come so far.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray reply;
    // A failed connect or a short send leaves the reply empty, which the callers' comparisons
    // report. MSG_NOSIGNAL turns a write to a closed connection into an error; the default signal
    // would end the test program.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, request.constData(), request.size(), MSG_NOSIGNAL) == request.size()) {
        char chunk[4096];
        ssize_t n;
        while ((n = ::recv(fd, chunk, sizeof chunk, 0)) > 0)
            reply.append(chunk, n);
    }
    ::close(fd);
    return reply;
}

/// A plain blocking socket, for what QTcpSocket cannot do: half-close, read with a limit.
class RawClient {
public:
    explicit RawClient(int port)
    {
        // Close-on-exec keeps the descriptor out of child processes, where a copy would hold the
        // connection open after this object has closed its own.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failure is only noted here, since a constructor cannot use ASSERT; tests that care ask
        // connected().
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    // The object owns its descriptor, and a copy would close it a second time.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_connected; }
    // True only when the system took all the bytes. Sending nothing succeeds as well: 0 bytes sent
    // equals size 0.
    bool send(const QByteArray& bytes) const
    {
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // Ends only the sending direction. The server reads an end of data, yet its reply can still be
    // received.
    void finishSending() const { ::shutdown(m_fd, SHUT_WR); }
    /// Each send leaves at once instead of waiting to be merged with the next.
    void sendAtOnce() const
    {
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    /// Everything until the server closes; nothing when it is still open after `waitMs`.
    std::optional<QByteArray> readToEnd(int waitMs = kWaitMs) const
    {
        QByteArray reply;
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            pollfd ready{m_fd, POLLIN, 0};
            // The time is for the whole read, not for each piece: after 300 ms of 10000, the next
            // poll() waits at most 9700. A peer sending bit by bit cannot stretch it.
            const int left = int(waitMs - timer.elapsed());
            // No value means still open, an empty array means closed without a reply. Comparing
            // with QByteArray() therefore also proves that the server did close.
            if (left <= 0 || ::poll(&ready, 1, left) <= 0)
                return std::nullopt;
            char chunk[4096];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            // Zero is a normal end and a negative result a reset, which the system sends when a
            // socket is closed with unread input. Both mean the server is done.
            if (n <= 0)
                return reply;
            reply.append(chunk, n);
        }
    }
    /// True while the server has neither written nor closed.
    bool stillOpen() const
    {
        pollfd ready{m_fd, POLLIN, 0};
        // A timeout of 0 asks without waiting. Data, an end and an error would each make poll()
        // return more than 0.
        return ::poll(&ready, 1, 0) == 0;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

class AgentServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called from SetUp() and not from a constructor, so that the limits() of a derived
        // fixture is the one that runs. The limits are in place before the server starts.
        server.setLimits(limits());
        // Port 0 lets the system pick a free one, so tests running side by side do not collide.
        server.start(0);
        ASSERT_GT(server.port(), 0);
        ASSERT_EQ(server.token().size(), 72);
    }

    // Builds a complete request with the valid token. Each line in extraHeaders must bring its own
    // CRLF, since Content-Length follows directly.
    QByteArray post(const QByteArray& path, const QByteArray& body, const QByteArray& extraHeaders = {}) const
    {
        return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nx-quillmere-token: " + server.token().toUtf8() + "\r\n"
            + extraHeaders + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    // One connection for each request, because the server closes after its reply. Store calls may
    // run during the wait, so use blockingExchange() where they must not.
    QByteArray exchange(const QByteArray& request)
    {
        Client client(server.port());
        client.send(request);
        EXPECT_TRUE(client.waitClosed());
        return client.received();
    }

    // Sends a permission request and returns once the store has something pending. If an approval
    // is pending already, the wait ends at once and says nothing about the new one. The client
    // stays owned by m_clients, which keeps the connection open.
    Client*
    ask(const QByteArray& body = R"({"hook_event_name":"PermissionRequest","session_id":"s1","tool_name":"Bash"})")
    {
        m_clients.push_back(std::make_unique<Client>(server.port()));
        m_clients.back()->send(post("/permission", body));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !store.pending().isEmpty(); }, kWaitMs));
        return m_clients.back().get();
    }

    virtual AgentServer::Limits limits() const { return {}; }

    // Also serves as a barrier: it needs no token and no GUI thread, so its answer shows that the
    // server thread has got this far while the store has not moved.
    QByteArray health() const { return blockingExchange(server.port(), "GET /health HTTP/1.1\r\n\r\n"); }

    // First of the members, because the server's token file lies under the home directory and must
    // land in the temporary one.
    Testing::TempHome home;
    Testing::FakeClock clock;
    Testing::FakeSoundPlayer sounds;
    Testing::TempPrefs prefs;
    AgentStore store{clock, sounds, prefs.prefs};
    // Holds a pointer to the store, so it is declared after it and destroyed before it.
    AgentServer server{&store, clock};
    // Declared last and so destroyed first: the connections close while the server still exists.
    std::vector<std::unique_ptr<Client>> m_clients;
};

// 44 bytes long. The deadline test replaces "Content-Length: 44" in a request with this body, so a
// change of length here must be made there too.
const QByteArray kStop = R"({"hook_event_name":"Stop","session_id":"s1"})";

TEST_F(AgentServerTest, RoutesAndAnswers)
{
    const QByteArray token = server.token().toUtf8();
    const QByteArray ok = answer("200 OK", "{}");
    const QByteArray unauthorized = answer("401 Unauthorized", {});
    const QByteArray bad = answer("400 Bad Request", {});
    // The rows also show the order of the checks. An unknown path without a token gets 401, not
    // 404, so the token is tested before the path. The header name matches in any case and blanks
    // around the value are dropped, but the token itself must match in case. A length of "+44" is
    // read as 44, while "abc" or no length gives 400.
    const struct {
        const char* name;
        QByteArray request;
        QByteArray reply;
    } cases[] = {
        {"health", "GET /health HTTP/1.1\r\n\r\n", answer("200 OK", R"({"ok":true})")},
        {"health with query", "GET /health?x=1 HTTP/1.1\r\n\r\n", answer("200 OK", R"({"ok":true})")},
        {"post to health", post("/health", kStop), answer("404 Not Found", {})},
        {"get with token", "GET /event HTTP/1.1\r\nx-quillmere-token: " + token + "\r\n\r\n", bad},
        {"token before path", "POST /nowhere HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", unauthorized},
        {"token name in any case",
         "POST /event HTTP/1.1\r\nX-Quillmere-Token: " + token
             + " \r\nContent-Length: " + QByteArray::number(kStop.size()) + "\r\n\r\n" + kStop,
         ok},
        {"token in other case",
         "POST /event HTTP/1.1\r\nx-quillmere-token: " + token.toLower()
             + "\r\nContent-Length: " + QByteArray::number(kStop.size()) + "\r\n\r\n" + kStop,
         unauthorized},
        {"no content length", "POST /event HTTP/1.1\r\nx-quillmere-token: " + token + "\r\n\r\n" + kStop, bad},
        {"content length abc",
         "POST /event HTTP/1.1\r\nx-quillmere-token: " + token + "\r\nContent-Length: abc\r\n\r\n" + kStop, bad},
        {"content length +n",
         "POST /event HTTP/1.1\r\nx-quillmere-token: " + token + "\r\ncontent-length: +"
             + QByteArray::number(kStop.size()) + "\r\n\r\n" + kStop,
         ok},
        {"not an event", post("/event", R"({"session_id":"s1"})"), bad},
        {"not json", post("/permission", "{"), bad},
        {"lower-case method", "post /event HTTP/1.1\r\nx-quillmere-token: " + token + "\r\n\r\n", bad},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exchange(c.request), c.reply) << c.name;
    // The replies do not wait for the store, so its state has to be awaited. Both accepted posts
    // name s1, hence one session.
    EXPECT_TRUE(QTest::qWaitFor([this] { return store.sessions().size() == 1; }, kWaitMs));
    EXPECT_EQ(store.sessions().first().status, AgentSession::Status::done);
}

TEST_F(AgentServerTest, RequestsSplitAtEveryByteBoundary)
{
    const QByteArray request = post("/event", R"({"hook_event_name":"UserPromptSubmit","session_id":"split"})");
    // Runs from 1 to size - 1, so neither part is empty and each gap between two bytes is tried
    // once: within the token, inside a CRLF pair, between header and body.
    for (qsizetype k = 1; k < request.size(); ++k) {
        Client client(server.port());
        client.send(request.left(k));
        QCoreApplication::processEvents();
        client.send(request.mid(k));
        ASSERT_TRUE(client.waitClosed()) << k;
        ASSERT_EQ(client.received(), answer("200 OK", "{}")) << k;
    }
    // One session is enough to wait for, since all the requests carry the same id.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !store.sessions().isEmpty(); }, kWaitMs));
    EXPECT_EQ(store.sessions().first().id, "split");
}

TEST_F(AgentServerTest, RequestInManySmallWritesIsAnswered)
{
    const QByteArray request =
        post("/event",
             R"({"hook_event_name":"UserPromptSubmit","session_id":"drip","prompt":")" + QByteArray(300, 'x') + R"("})",
             "x-quillmere-agent: Codex\r\n");
    // Single bytes, then pieces of 3 and 17 that fall across line ends at changing places. mid()
    // makes the last piece shorter where the step does not divide the size.
    for (const qsizetype step : {1, 3, 17}) {
        RawClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.sendAtOnce();
        for (qsizetype offset = 0; offset < request.size(); offset += step)
            ASSERT_TRUE(client.send(request.mid(offset, step))) << step;
        EXPECT_EQ(client.readToEnd(), answer("200 OK", "{}")) << step;
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return store.sessions().size() == 1; }, kWaitMs));
    EXPECT_EQ(store.sessions().first().id, "drip");
    EXPECT_EQ(store.sessions().first().agent, "Codex");
    EXPECT_EQ(store.sessions().first().lastPromptText(), QString(300, QLatin1Char('x')));
}

TEST_F(AgentServerTest, BatchOfRequestsReachesTheStoreInOrderWithOneWakeUp)
{
    // Counts the calls queued to the server's (GUI) thread.
    struct QueuedCalls : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Calls queued to an object in another thread arrive there as MetaCall events, so
            // counting these counts the wake-ups of the GUI thread.
            if (event->type() == QEvent::MetaCall)
                ++count;
            // False passes the event on; true would swallow the very call that fills the store.
            return false;
        }
    } queued;
    server.installEventFilter(&queued);
    constexpr int kRequests = 200;
    // Padded to three digits, so 7 becomes batch-007.
    const auto sessionId = [](int i) { return QStringLiteral("batch-%1").arg(i, 3, 10, QLatin1Char('0')); };
    // Answered one after another while the GUI thread does not run: all of them wait for it.
    for (int i = 0; i < kRequests; ++i) {
        const QByteArray body = R"({"hook_event_name":"SessionStart","session_id":")" + sessionId(i).toUtf8() + R"("})";
        // Has to be the blocking exchange: Client would run the event loop and let the store take
        // the requests one by one.
        ASSERT_EQ(blockingExchange(server.port(), post("/event", body)), answer("200 OK", "{}")) << i;
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return store.sessions().size() == kRequests; }, kWaitMs));
    // All 200 requests were waiting when the event loop ran, and a single queued call handed them
    // over. A count of 200 would mean one wake-up for each request.
    EXPECT_EQ(queued.count, 1);
    // The newest session comes first.
    for (int i = 0; i < kRequests; ++i)
        EXPECT_EQ(store.sessions()[kRequests - 1 - i].id, sessionId(i));
    server.removeEventFilter(&queued);
}

TEST_F(AgentServerTest, OversizedHeaderIsCancelledWithoutReply)
{
    Client client(server.port());
    // Five million bytes without the blank line that ends a header, under the default limits. The
    // server has to give up on size, since the end never comes.
    client.send("GET /health HTTP/1.1\r\nX-Filler: " + QByteArray(5'000'000, 'a'));
    EXPECT_TRUE(client.waitClosed());
    EXPECT_TRUE(client.received().isEmpty());
    // Gone before a whole request: no reply either.
    Client early(server.port());
    early.send("GET /health HTTP/1.1\r\n");
    early.drop();
    // Shows that the server still answers after the oversized request and the broken connection.
    EXPECT_EQ(exchange("GET /health HTTP/1.1\r\n\r\n"), answer("200 OK", R"({"ok":true})"));
}

TEST_F(AgentServerTest, HeadersFillAgentAndHost)
{
    // An agent named in the body wins over the header. A header that is present but empty counts
    // as absent: the agent falls back to its default name and the host stays empty.
    const struct {
        const char* session;
        QByteArray body;
        QByteArray headers;
        QString agent, host;
    } cases[] = {
        {"both", "", "x-quillmere-agent: Codex\r\nx-quillmere-host: kitty\r\n", "Codex", "kitty"},
        {"own", R"(,"agent":"Gemini")", "x-quillmere-agent: Codex\r\n", "Gemini", ""},
        {"empty", "", "x-quillmere-agent: \r\nx-quillmere-host:\r\n", "Claude Code", ""},
    };
    for (const auto& c : cases) {
        const QByteArray body =
            R"({"hook_event_name":"SessionStart","session_id":")" + QByteArray(c.session) + '"' + c.body + '}';
        EXPECT_EQ(exchange(post("/event", body, c.headers)), answer("200 OK", "{}"));
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return store.sessions().size() == 3; }, kWaitMs));
    // Looks sessions up by id, after all have been recorded, so their order in the store does not
    // matter.
    for (const auto& c : cases) {
        const auto s = std::find_if(store.sessions().begin(), store.sessions().end(),
                                    [&](const AgentSession& s) { return s.id == c.session; });
        ASSERT_NE(s, store.sessions().end());
        EXPECT_EQ(s->agent, c.agent) << c.session;
        EXPECT_EQ(s->hostText(), c.host) << c.session;
    }
}

TEST_F(AgentServerTest, DecisionsAnswerTheHeldRequestOnce)
{
    for (const auto& [decision, body] :
         {std::pair{PermissionDecision::allow, kAllowBody}, std::pair{PermissionDecision::deny, kDenyBody}}) {
        Client* client = ask();
        // A copy, because decide() takes the entry out of the pending list and a reference would
        // be left dangling.
        const PendingApproval item = store.pending().first();
        store.decide(item, decision);
        // The second decision comes too late. In the deny round it would turn the answer into an
        // allow if it still had an effect.
        store.decide(item, PermissionDecision::allow);
        ASSERT_TRUE(client->waitClosed());
        EXPECT_EQ(client->received(), answer("200 OK", body));
        EXPECT_TRUE(store.pending().isEmpty());
    }
}

TEST_F(AgentServerTest, UnansweredRequestGets204AfterTheHold)
{
    // Set before the request is sent, so that its hold already uses the short time.
    server.setHoldSeconds(0.2);
    Client* client = ask();
    const PendingApproval item = store.pending().first();
    // The hold runs on the fake clock: no real time passes, and it ends exactly when the test says
    // so.
    clock.advance(0.2);
    ASSERT_TRUE(client->waitClosed());
    EXPECT_EQ(client->received(), k204);
    EXPECT_TRUE(store.pending().isEmpty());
    // The connection has its 204 by now, so a late decision must add nothing to it.
    store.decide(item, PermissionDecision::allow);
    EXPECT_EQ(client->received(), k204);
}

TEST_F(AgentServerTest, HoldLastsNineMinutes)
{
    Client* client = ask();
    // Nine minutes are 540 seconds: at 539.9 the approval is still there, at 540.1 it is gone.
    clock.advance(539.9);
    EXPECT_EQ(store.pending().size(), 1);
    clock.advance(0.2);
    EXPECT_TRUE(store.pending().isEmpty());
    ASSERT_TRUE(client->waitClosed());
    EXPECT_EQ(client->received(), k204);
}

TEST_F(AgentServerTest, DroppedHeldConnectionExpiresItsApproval)
{
    Client* client = ask();
    client->drop();
    EXPECT_TRUE(QTest::qWaitFor([this] { return store.pending().isEmpty(); }, kWaitMs));
    // Only the approval goes away. The session itself stays in the waiting state.
    EXPECT_EQ(store.sessions().first().status, AgentSession::Status::waiting);
}

TEST_F(AgentServerTest, ConnectionLostBeforeTheStoreHeardOfIt)
{
    // The request arrives and its connection closes while the GUI thread is busy, so the
    // server sees the failure before the store has recorded the approval.
    const QByteArray request = post("/permission", R"({"hook_event_name":"PermissionRequest","session_id":"s1"})");
    // A plain socket without any Qt waiting, because each turn of the event loop would let the
    // store record the approval too early.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(fd, request.constData(), request.size(), MSG_NOSIGNAL), request.size());
    // Reset, so the connection fails rather than only ending its data.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
    // The server thread is serial: once it answered these, it has seen the close.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(blockingExchange(server.port(), "GET /health HTTP/1.1\r\n\r\n"), answer("200 OK", R"({"ok":true})"));
    ASSERT_TRUE(store.pending().isEmpty()) << "the store has not run yet";

    // From here the event loop runs and the store catches up. The session has to appear, but the
    // approval must not be left behind with no connection to answer.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !store.sessions().isEmpty(); }, kWaitMs));
    EXPECT_TRUE(store.pending().isEmpty());
    EXPECT_EQ(store.attentionCount(), 1) << "only the waiting session is left";
}

TEST_F(AgentServerTest, StoreCallsRunOnTheGuiThread)
{
    QThread* seen = nullptr;
    // Connected without a receiver object, so the lambda runs directly in the thread that emits
    // the signal. That is what makes currentThread() tell where the store was called. If the
    // signal never came, seen would stay null and the check fail.
    QObject::connect(&store, &AgentStore::openPageRequested, [&] { seen = QThread::currentThread(); });
    ask();
    EXPECT_EQ(seen, QThread::currentThread());
}

TEST_F(AgentServerTest, RequestEndingOnAFullReadIsAnswered)
{
    // Reads come in 64 KiB chunks: a request that ends exactly on one must still be parsed.
    for (const qsizetype total : {qsizetype(65'536), qsizetype(131'072)}) {
        QByteArray request;
        // The length's digits grow with the padding: start a little short and step up.
        for (qsizetype padding = total - post("/event", kStop).size() - 8; request.size() != total; ++padding) {
            // The spaces after the JSON change the size but not the event. Replacing the two-digit
            // length 44 by a five-digit one adds 3 bytes, so for 65,536 the first try is 5 bytes
            // short and the sixth fits. For 131,072 the length has six digits and the first try is
            // 4 short.
            request = post("/event", kStop + QByteArray(padding, ' '));
            // When the length gains a digit, the size grows by 2 in one step and could jump over
            // the total. Without this check the loop would then not end.
            if (request.size() > total)
                FAIL() << "no padding gives " << total << " bytes";
        }
        RawClient client(server.port());
        ASSERT_TRUE(client.send(request));
        EXPECT_EQ(client.readToEnd(), answer("200 OK", "{}")) << total;
    }
}

TEST_F(AgentServerTest, HalfClosedClientKeepsItsPrompt)
{
    RawClient client(server.port());
    ASSERT_TRUE(client.send(post("/permission", R"({"hook_event_name":"PermissionRequest","session_id":"s1"})")));
    // The end of data comes while the prompt is held. Unlike a reset it must not count as a lost
    // connection, since the client still waits for its answer.
    client.finishSending();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !store.pending().isEmpty(); }, kWaitMs));
    // The server thread is serial: once it answered these, it has read the end of data.
    ASSERT_EQ(health(), answer("200 OK", R"({"ok":true})"));
    ASSERT_EQ(health(), answer("200 OK", R"({"ok":true})"));
    // Lets the store carry out whatever the server queued on reading the end, so a wrongly expired
    // approval would be missing in the next check.
    QCoreApplication::processEvents();
    ASSERT_EQ(store.pending().size(), 1);
    store.decide(store.pending().first(), PermissionDecision::allow);
    EXPECT_EQ(client.readToEnd(), answer("200 OK", kAllowBody));
}

TEST_F(AgentServerTest, UnreadableRequestsGet400)
{
    const QByteArray bad = answer("400 Bad Request", {});
    // The row with the bad header asks for /health, which would otherwise get 200 without a token:
    // the text is checked before the route.
    const struct {
        const char* name;
        QByteArray request;
    } cases[] = {
        {"one-word request line", "GET\r\n\r\n"},
        {"empty request line", "\r\n\r\n"},
        {"header not UTF-8", "GET /health HTTP/1.1\r\nx-a: \xff\xfe\r\n\r\n"},
        {"request line not UTF-8", "GET /\xc3 HTTP/1.1\r\n\r\n"},
    };
    for (const auto& c : cases) {
        RawClient client(server.port());
        ASSERT_TRUE(client.send(c.request)) << c.name;
        EXPECT_EQ(client.readToEnd(), bad) << c.name;
    }
}

// Limits small enough to reach with a few connections and a few kilobytes. Each test is meant to
// hit one of them, so a change of a number can shift which limit closes a connection.
class ServerLimitsTest : public AgentServerTest {
protected:
    AgentServer::Limits limits() const override
    {
        AgentServer::Limits limits;
        // Longer than the ten seconds of kWaitMs, so a connection that closes in time here was
        // closed by a cap and not by the deadline.
        limits.requestSeconds = 30;
        limits.connections = 6;
        limits.headerBytes = 1'024;
        limits.bodyBytes = 8'192;
        // Room for one body at its limit of 8,192 bytes, but not for two.
        limits.totalBytes = 12'288;
        return limits;
    }
};

class RequestDeadlineTest : public ServerLimitsTest {
protected:
    AgentServer::Limits limits() const override
    {
        AgentServer::Limits limits = ServerLimitsTest::limits();
        // The tests of this fixture never advance the fake clock; they wait this time out for
        // real, so it is kept short.
        limits.requestSeconds = 0.3;
        return limits;
    }
};

TEST_F(RequestDeadlineTest, IncompleteRequestsAreClosedAtTheDeadline)
{
    // Each request lacks its end in another way. Line ends of LF alone do not form the blank line
    // that closes a header, and a body of 44 bytes announced as 90 keeps the server waiting for 46
    // more. An early end of data does not bring a reply either.
    const struct {
        const char* name;
        QByteArray request;
        bool halfClose;
    } cases[] = {
        {"nothing sent", "", false},
        {"nothing sent, then the end", "", true},
        {"LF-only line ends", "GET /health HTTP/1.1\n\n", false},
        {"body shorter than announced", post("/event", kStop).replace("Content-Length: 44", "Content-Length: 90"),
         false},
        {"header without its blank line", "GET /health HTTP/1.1\r\nx-a: b\r\n", false},
    };
    for (const auto& c : cases) {
        RawClient client(server.port());
        ASSERT_TRUE(client.send(c.request)) << c.name;
        if (c.halfClose)
            client.finishSending();
        EXPECT_EQ(client.readToEnd(), QByteArray()) << c.name;
    }
}

TEST_F(RequestDeadlineTest, HeldPromptOutlivesTheRequestDeadline)
{
    Client* held = ask();
    // An idle connection opened after the prompt is closed at its deadline; the prompt is
    // older, so its deadline has passed too.
    RawClient idle(server.port());
    ASSERT_EQ(idle.readToEnd(), QByteArray());
    // Gives an expiry queued by the server the chance to reach the store. The deadline covers only
    // the arrival of a request, so the prompt must still be there.
    QCoreApplication::processEvents();
    EXPECT_EQ(store.pending().size(), 1);
    store.decide(store.pending().first(), PermissionDecision::deny);
    ASSERT_TRUE(held->waitClosed());
    EXPECT_EQ(held->received(), answer("200 OK", kDenyBody));
}

TEST_F(ServerLimitsTest, PastTheCapTheOldestIdleConnectionMakesWay)
{
    std::vector<std::unique_ptr<RawClient>> idle;
    // Fills all six places with connections that send nothing; the health request below is the
    // seventh.
    for (int i = 0; i < 6; ++i) {
        idle.push_back(std::make_unique<RawClient>(server.port()));
        ASSERT_TRUE(idle.back()->connected());
    }
    // The server accepts in the order of the connections.
    ASSERT_EQ(health(), answer("200 OK", R"({"ok":true})"));
    EXPECT_EQ(idle[0]->readToEnd(), QByteArray()) << "the oldest is closed without a reply";
    for (size_t i = 1; i < idle.size(); ++i)
        EXPECT_TRUE(idle[i]->stillOpen()) << i;
}

TEST_F(ServerLimitsTest, PastTheCapOfHeldPromptsNewConnectionsAreRefusedAtOnce)
{
    std::vector<std::unique_ptr<RawClient>> held;
    // Six complete prompts fill the places. They are waiting for the user, so unlike idle
    // connections they do not make way for a new one.
    for (int i = 0; i < 6; ++i) {
        held.push_back(std::make_unique<RawClient>(server.port()));
        ASSERT_TRUE(held.back()->send(
            post("/permission",
                 R"({"hook_event_name":"PermissionRequest","session_id":"s)" + QByteArray::number(i) + "\"}")));
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return store.pending().size() == 6; }, kWaitMs));
    // Closed without a reply, long before any deadline.
    RawClient refused(server.port());
    // The result is not checked: the server may already have closed the connection, and then the
    // send can fail.
    refused.send("GET /health HTTP/1.1\r\n\r\n");
    EXPECT_EQ(refused.readToEnd(), QByteArray());
    // Once a prompt is answered, the server answers again.
    store.decide(store.pending().first(), PermissionDecision::allow);
    // The first pending approval belongs to the first connection. Reading to its end also makes
    // sure that its place is being given up before the next request.
    EXPECT_EQ(held[0]->readToEnd(), answer("200 OK", kAllowBody));
    EXPECT_EQ(health(), answer("200 OK", R"({"ok":true})"));
}

TEST_F(ServerLimitsTest, BufferingIsBoundedBeforeTheTokenAndInTotal)
{
    // A header block past its limit is dropped without waiting for the deadline.
    RawClient longHeader(server.port());
    // 2,000 bytes against a header limit of 1,024, and without the closing blank line.
    longHeader.send("GET /health HTTP/1.1\r\nx-a: " + QByteArray(2'000, 'a'));
    EXPECT_EQ(longHeader.readToEnd(), QByteArray());

    // Without the token the body is read past, never kept: a large one still gets its 401.
    const QByteArray big(100'000, ' ');
    RawClient stranger(server.port());
    // 100,000 bytes exceed both the body limit and the total. A reply is possible only because
    // these bytes do not count as buffered.
    stranger.send("POST /event HTTP/1.1\r\nContent-Length: " + QByteArray::number(big.size()) + "\r\n\r\n" + big);
    EXPECT_EQ(stranger.readToEnd(), answer("401 Unauthorized", {}));

    // With the token a body past its limit is dropped.
    RawClient tooLarge(server.port());
    // 9,044 bytes of body against a limit of 8,192. The valid token does not lift the limit, and
    // no reply is sent.
    tooLarge.send(post("/event", kStop + QByteArray(9'000, ' ')));
    EXPECT_EQ(tooLarge.readToEnd(), QByteArray());

    // Two partial bodies within their own limit but past the total: the second is dropped,
    // the first completes.
    const QByteArray body = kStop + QByteArray(7'000, ' ');
    const QByteArray request = post("/event", body);
    // Ten bytes short of a whole request, so the body stays buffered. Each body has 7,044 bytes,
    // within 8,192, but two make about 14,000 and pass the total of 12,288.
    const qsizetype partial = request.size() - 10;
    RawClient first(server.port());
    first.send(request.left(partial));
    // Gives the server the time to take in the first request, so that the second is the one to go
    // past the total.
    ASSERT_EQ(health(), answer("200 OK", R"({"ok":true})"));
    RawClient second(server.port());
    second.send(request.left(partial));
    EXPECT_EQ(second.readToEnd(), QByteArray());
    first.send(request.mid(partial));
    EXPECT_EQ(first.readToEnd(), answer("200 OK", "{}"));
}

TEST(DescriptorLimit, SoftLimitIsRaisedToTheHardOne)
{
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    // Without a finite hard limit there is no number to compare with, and it has to lie well above
    // the 256 set below for a raise to show.
    if (before.rlim_max == RLIM_INFINITY || before.rlim_max < 512)
        GTEST_SKIP() << "no finite hard limit to raise to";
    rlimit lowered = before;
    // Only the soft limit is lowered: a process without privileges could not raise its hard limit
    // again.
    lowered.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // EXPECT from here on, not ASSERT: the limit applies to the whole test process, so the line
    // that restores it must run even after a failure.
    EXPECT_EQ(Platform::raiseDescriptorLimit(), long(before.rlim_max));
    rlimit after{};
    ::getrlimit(RLIMIT_NOFILE, &after);
    EXPECT_EQ(after.rlim_cur, before.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &before);
}

TEST(AgentServerToken, CreatedPrivateReusedTrimmedAndTightened)
{
    Testing::TempHome home;
    const QString path = home.file(QStringLiteral(".quillmere/token"));
    // Gives the permission bits, such as 0600, or -1 when the path cannot be read, which matches
    // none of the expected modes.
    const auto mode = [](const QString& p) {
        struct stat info { };
        return ::stat(QFile::encodeName(p).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };

    // The home directory is empty, so this call creates both the folder and the file. The token is
    // two upper-case UUIDs of 36 characters each, joined without a separator.
    const QString made = AgentServer::loadOrCreateToken();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}){2}$"))
            .match(made)
            .hasMatch())
        << made.toStdString();
    EXPECT_EQ(readAll(path), made.toUtf8());
    EXPECT_EQ(mode(path), 0600);
    EXPECT_EQ(mode(home.file(QStringLiteral(".quillmere"))), 0700);
    // A second call reads the file and does not make a new token, so programs that know the old
    // one keep working.
    EXPECT_EQ(AgentServer::loadOrCreateToken(), made);

    // A file of nothing but blanks counts as having no token: it is replaced by a new one.
    ASSERT_TRUE(writeAll(path, " \n\t"));
    const QString replaced = AgentServer::loadOrCreateToken();
    EXPECT_EQ(replaced.size(), 72);
    EXPECT_NE(replaced, made);
    EXPECT_EQ(mode(path), 0600);

    // A token set by hand is accepted at any length. Blanks are trimmed from the returned value
    // only; the file keeps its bytes and just its mode is tightened from 0644 to 0600.
    ASSERT_TRUE(writeAll(path, "  short \n"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_EQ(AgentServer::loadOrCreateToken(), "short");
    EXPECT_EQ(mode(path), 0600);
    EXPECT_EQ(readAll(path), "  short \n");
}

class HookExecutableTest : public AgentServerTest {
protected:
    void SetUp() override
    {
        // Comes first, because the port written to the preferences is known only once the server
        // has started.
        AgentServerTest::SetUp();
        QDir().mkpath(home.file(QStringLiteral(".config/quillmere")));
        // The hook is a process of its own and gets only its kind as argument, so this file is how
        // it learns the port.
        ASSERT_TRUE(writeAll(home.file(QStringLiteral(".config/quillmere/defaults.json")),
                             R"({"hudStyle":"minimal","agentPort":)" + QByteArray::number(server.port()) + "}"));
    }

    void run(QProcess& hook, const QString& kind, const QByteArray& input)
    {
        hook.start(QStringLiteral(QUILLMERE_HOOK_PATH), {kind});
        ASSERT_TRUE(hook.waitForStarted(kWaitMs));
        hook.write(input);
        // Marks the end of the input. A hook that reads until the end would otherwise keep
        // waiting.
        hook.closeWriteChannel();
    }
};

TEST_F(HookExecutableTest, PrintsTheDecision)
{
    QProcess hook;
    run(hook, QStringLiteral("permission"),
        R"({"hook_event_name":"PermissionRequest","session_id":"e2e","tool_name":"Bash"})");
    // The hook is now held by the server and has printed nothing yet; the decision below releases
    // it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !store.pending().isEmpty(); }, kWaitMs));
    store.decide(store.pending().first(), PermissionDecision::allow);
    // Waits with the event loop running. QProcess::waitForFinished() would block the GUI thread,
    // on which the store does its work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hook.state() == QProcess::NotRunning; }, kWaitMs));
    EXPECT_EQ(hook.exitCode(), 0);
    EXPECT_EQ(hook.readAllStandardOutput(), kAllowBody);

    // A port written as a whole floating-point number reads the same.
    ASSERT_TRUE(writeAll(home.file(QStringLiteral(".config/quillmere/defaults.json")),
                         R"({"agentPort":)" + QByteArray::number(server.port()) + ".0}"));
    QProcess event;
    run(event, QStringLiteral("event"), R"({"hook_event_name":"Stop","session_id":"e2e"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return event.state() == QProcess::NotRunning; }, kWaitMs));
    EXPECT_EQ(event.exitCode(), 0);
    // The permission request above has already created this session, so first() has an element,
    // and the Stop event only has to change its status.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return store.sessions().first().status == AgentSession::Status::done; }, kWaitMs));
}

TEST_F(HookExecutableTest, SilentWhenTheServerIsAbsentOrRefuses)
{
    // A port that nothing listens on.
    QTcpServer probe;
    // Lets the system choose a free port, then gives it back: a connection to it is refused
    // straight away.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QByteArray freePort = QByteArray::number(probe.serverPort());
    probe.close();

    // Three ways to get no decision: nobody listens, the server answers 400 to a body that is not
    // JSON, and an argument the hook does not know.
    const struct {
        const char* name;
        QByteArray prefs;
        QString kind;
    } cases[] = {
        {"no server", R"({"agentPort":)" + freePort + "}", QStringLiteral("permission")},
        {"bad body", R"({"agentPort":)" + QByteArray::number(server.port()) + "}", QStringLiteral("permission")},
        {"unknown argument", "{}", QStringLiteral("other")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeAll(home.file(QStringLiteral(".config/quillmere/defaults.json")), c.prefs));
        QProcess hook;
        QElapsedTimer timer;
        timer.start();
        run(hook, c.kind, "not json");
        ASSERT_TRUE(QTest::qWaitFor([&] { return hook.state() == QProcess::NotRunning; }, kWaitMs)) << c.name;
        // The time includes the start of the process. The hook has to give up quickly, as its
        // caller waits for it.
        EXPECT_LT(timer.elapsed(), 1000) << c.name;
        EXPECT_EQ(hook.exitStatus(), QProcess::NormalExit) << c.name;
        // A failure must not show: exit code 0 and no output mean that the hook has no decision to
        // report.
        EXPECT_EQ(hook.exitCode(), 0) << c.name;
        EXPECT_TRUE(hook.readAllStandardOutput().isEmpty()) << c.name;
    }
}

} // namespace
