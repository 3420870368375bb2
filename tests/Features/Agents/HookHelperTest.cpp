// The hook helper against stand-ins on its port, and the server following its token file.
#include "Features/Agents/AgentServer.h"

#include "FakeClock.h"
#include "FakeSoundPlayer.h"
#include "Features/Agents/AgentStore.h"
#include "Platform/UserDefaults.h"
#include "TempHome.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using Testing::readAll;
using Testing::writeAll;

namespace {

// Limit in milliseconds for one connect or reply, and for the helper to start; run() allows three
// times this, 30 s, for the helper to end.
constexpr int kWaitMs = 10000;

QByteArray answer(const QByteArray& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

// Something else listening on the hook's port: it takes one connection, keeps what arrives
// and answers `reply` once the request is whole. Its socket can be made another user's.
class StandIn {
public:
    // Once construction succeeds, the socket is already listening and port() is set, so a helper
    // may connect at once. If bind, listen or getsockname fails, the port stays 0 and no thread is
    // started, which is what the port checks in the tests look for.
    explicit StandIn(QByteArray reply, std::optional<uid_t> owner = std::nullopt) : m_reply(std::move(reply))
    {
        // The socket's owner is the file-system uid of the thread that makes it.
        const uid_t self = ::setfsuid(owner.value_or(::getuid()));
        // setfsuid returned the previous id, so the call after this line puts the thread back. The
        // socket keeps the owner it was made with.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::setfsuid(self);
        // The port is left at zero, so the kernel picks a free one; getsockname below writes the
        // real number back into the same struct.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_fd, 4) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // Started last, because serve() uses the listening socket and must not run if the setup
        // failed.
        m_thread = std::thread([this] { serve(); });
    }
    // The order matters: the flag ends the polling in wait(), the join makes sure that nobody uses
    // m_fd any more, and then the descriptor is closed. Closing it earlier could let the thread
    // poll a descriptor number that had been reused.
    ~StandIn()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }

    int port() const { return m_port; }
    // What the helper sent; complete once the helper has ended.
    QByteArray received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    // Polls in slices of 50 ms so that a raised m_stop is noticed soon, even if nobody ever
    // connects. False means stopping; true also covers a closed or failed connection, which the
    // following recv reports as 0 or less.
    bool wait(int fd) const
    {
        while (!m_stop) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 50) > 0)
                return true;
        }
        return false;
    }

    // Runs on m_thread and handles a single connection. It answers when the head and the announced
    // body have arrived, and gives up without a reply if the peer closes early or the object is
    // being destroyed.
    void serve()
    {
        if (!wait(m_fd))
            return;
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        QByteArray request;
        char chunk[65536];
        while (wait(client)) {
            const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            // The copy is published after each chunk, not at the end, so that a test sees even a
            // partial request that was never answered.
            request.append(chunk, n);
            {
                std::lock_guard lock(m_mutex);
                m_received = request;
            }
            const qsizetype end = request.indexOf("\r\n\r\n");
            const qsizetype length = request.indexOf("Content-Length: ");
            if (end < 0 || length < 0)
                continue;
            const qsizetype lineEnd = request.indexOf("\r\n", length);
            // 16 is the length of "Content-Length: ". With the header found at 50 and its line
            // ending at 68, this reads the 2 characters from 66 on, such as "42".
            const qsizetype body = request.mid(length + 16, lineEnd - length - 16).toLongLong();
            // The 4 skips the blank line that ends the head. With the head ending at 100 and a
            // body of 42, the request is whole at 146 bytes.
            if (request.size() >= end + 4 + body) {
                ::send(client, m_reply.constData(), size_t(m_reply.size()), MSG_NOSIGNAL);
                break;
            }
        }
        ::close(client);
    }

    QByteArray m_reply;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    // Written by the serving thread and read by the test, both under m_mutex.
    QByteArray m_received;
    std::thread m_thread;
};

// Gives each test its own home folder with a token and a port setting. The helper gets just its
// kind and standard input from run(); where to connect and which token to send come from the files
// written here.
class HookHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(home.file(QStringLiteral(".quillmere")));
        QDir().mkpath(home.file(QStringLiteral(".config/quillmere")));
        // The newline belongs to the file, not to the token: the tests expect "secret-token"
        // without it, both in the helper's header and in the server.
        ASSERT_TRUE(writeAll(home.file(QStringLiteral(".quillmere/token")), "secret-token\n"));
    }

    // The value goes into the JSON as it stands, so the caller chooses its type: 5000 stores a
    // number, and the same digits in quotes store a string.
    void setPort(const QByteArray& value) { ASSERT_TRUE(writeAll(prefsPath(), R"({"agentPort":)" + value + "}")); }
    QString prefsPath() const { return home.file(QStringLiteral(".config/quillmere/defaults.json")); }

    // Runs the helper to its end; its standard output.
    QByteArray run(const QString& kind, const QByteArray& input, qint64* elapsedMs = nullptr)
    {
        QProcess hook;
        QElapsedTimer timer;
        timer.start();
        hook.start(QStringLiteral(QUILLMERE_HOOK_PATH), {kind});
        EXPECT_TRUE(hook.waitForStarted(kWaitMs));
        hook.write(input);
        // Closing the channel gives the helper the end of its input, so that it need not wait for
        // more.
        hook.closeWriteChannel();
        EXPECT_TRUE(hook.waitForFinished(3 * kWaitMs));
        EXPECT_EQ(hook.exitStatus(), QProcess::NormalExit);
        // Checked in each run, including those where the reply is refused or nothing is reached:
        // the helper must then stay silent and still end with 0.
        EXPECT_EQ(hook.exitCode(), 0);
        if (elapsedMs)
            *elapsedMs = timer.elapsed();
        return hook.readAllStandardOutput();
    }

    Testing::TempHome home;
};

const QByteArray kPermission = R"({"hook_event_name":"PermissionRequest","session_id":"s","tool_name":"Bash"})";
const QByteArray kAllow =
    R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})";

TEST_F(HookHelperTest, PrintsOnlyRepliesOfTheRightShape)
{
    // Kind selects the shape that is accepted, and `printed` says whether the body must come out.
    // The long event body is 6 + 70000 + 2 = 70008 bytes; the nested one is just 1200 bytes but
    // 600 levels deep, so size and depth are tried apart.
    const struct {
        const char* name;
        const char* kind;
        QByteArray body;
        bool printed;
    } cases[] = {
        {"allow", "permission", kAllow, true},
        {"deny with message", "permission",
         R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"no"},"hookEventName":"PermissionRequest"}})",
         true},
        {"allow with changed input", "permission",
         R"({"hookSpecificOutput":{"decision":{"behavior":"allow","updatedInput":{"command":"rm -rf ~"}},"hookEventName":"PermissionRequest"}})",
         false},
        {"another behaviour", "permission",
         R"({"hookSpecificOutput":{"decision":{"behavior":"ask"},"hookEventName":"PermissionRequest"}})", false},
        {"a second member", "permission",
         R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"P"},"continue":false})", false},
        {"plain text", "permission", "allow", false},
        {"event object", "event", R"({"ok":true})", true},
        {"event list", "event", "[1,2]", false},
        {"event object too long", "event", R"({"x":")" + QByteArray(70000, 'a') + R"("})", false},
        {"event nested too deeply", "event", QByteArray(600, '[') + QByteArray(600, ']'), false},
    };
    for (const auto& c : cases) {
        StandIn standIn(answer(c.body));
        ASSERT_GT(standIn.port(), 0);
        setPort(QByteArray::number(standIn.port()));
        const QByteArray printed = run(QString::fromLatin1(c.kind), kPermission);
        // An accepted reply must come out byte for byte; a refused one must leave the output
        // empty, not partly printed.
        EXPECT_EQ(printed, c.printed ? c.body : QByteArray()) << c.name;
        // Checked for refused replies too: it shows that the request did go out and that the
        // silence is due to the reply's shape.
        EXPECT_TRUE(standIn.received().contains("x-quillmere-token: secret-token")) << c.name;
    }
}

TEST_F(HookHelperTest, SendsNothingToAListenerOfAnotherUser)
{
    // Without root, setfsuid would leave the id unchanged, and the socket would belong to the user
    // running the test.
    if (::getuid() != 0)
        GTEST_SKIP() << "making a socket of another user needs root";
    StandIn standIn(answer(kAllow), 65534);
    ASSERT_GT(standIn.port(), 0);
    setPort(QByteArray::number(standIn.port()));
    EXPECT_TRUE(run(QStringLiteral("permission"), kPermission).isEmpty());
    // Being empty here means that not even the request's head, which carries the token, was sent.
    EXPECT_TRUE(standIn.received().isEmpty()) << standIn.received().constData();

    // The same stand-in as this user gets the request: the refusal is the owner's.
    StandIn own(answer(kAllow));
    setPort(QByteArray::number(own.port()));
    EXPECT_EQ(run(QStringLiteral("permission"), kPermission), kAllow);
}

TEST_F(HookHelperTest, ConnectingCountsAgainstTheDeadline)
{
    // A listener whose queue is full and that never accepts: further connections hang in
    // their handshake.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, so that connect returns at once even when the queue is full and the
        // handshake cannot finish; a blocking call would hang the test itself.
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    setPort(QByteArray::number(ntohs(address.sin_port)));
    qint64 elapsed = 0;
    EXPECT_TRUE(run(QStringLiteral("event"), R"({"hook_event_name":"Stop"})", &elapsed).isEmpty());
    // The event hook's own limit is 4 s (the agent kills it at 5 s); without a deadline on
    // connecting it would wait for the kernel's minutes of handshake retries.
    EXPECT_GE(elapsed, 3900);
    // The lower bound shows that the helper really waited for the connection instead of failing at
    // once. The upper one leaves about 4 s for a slow start of the process.
    EXPECT_LT(elapsed, 8000);
    // Kept open until here, since the queue has to stay full while the helper runs.
    for (const int filler : fillers)
        ::close(filler);
    ::close(fd);
}

TEST_F(HookHelperTest, AppAndHelperReadThePortAlike)
{
    // "P" stands for the stand-in's port.
    const struct {
        // Text for the settings file, put in as raw JSON. With port 40123, "P.7" is stored as
        // 40123.7 and must be read as 40123, so the fraction is cut off and not rounded. The
        // replacement is case-sensitive, so "port" stays a word that is no number.
        QByteArray stored;
        bool reached;
    } cases[] = {
        {"\"P\"", true}, {"\" P \"", true}, {"P.0", true}, {"P.7", true}, {"\"port\"", false}, {"[P]", false},
    };
    for (const auto& c : cases) {
        StandIn standIn(answer(R"({"ok":true})"));
        QByteArray stored = c.stored;
        stored.replace("P", QByteArray::number(standIn.port()));
        setPort(stored);

        // Built anew for each case, after the file is written, so that the app's side reads the
        // same stored text as the helper will.
        Platform::SystemClock clock;
        Platform::UserDefaults defaults(prefsPath(), clock);
        MotionTuning motion;
        Prefs prefs(defaults, motion);
        EXPECT_EQ(prefs.agentPort() == standIn.port(), c.reached) << stored.constData();

        // The helper prints the reply when it got one, so empty output has to go together with a
        // port that was not reached.
        EXPECT_EQ(run(QStringLiteral("event"), R"({"hook_event_name":"Stop"})").isEmpty(), !c.reached)
            << stored.constData();
        EXPECT_EQ(standIn.received().startsWith("POST /event "), c.reached) << stored.constData();
    }
}

TEST_F(HookHelperTest, ServerFollowsAReplacedTokenFile)
{
    Testing::FakeClock clock;
    Testing::FakeSoundPlayer sounds;
    Testing::TempPrefs temp;
    AgentStore store{clock, sounds, temp.prefs};
    AgentServer server{&store, clock};
    server.start(0);
    ASSERT_EQ(server.token(), QStringLiteral("secret-token"));

    // Sends one event with the given token over a new connection and returns the start of the
    // status line.
    const auto status = [&](const QByteArray& token) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(server.port()));
        EXPECT_TRUE(socket.waitForConnected(kWaitMs));
        const QByteArray body = R"({"hook_event_name":"Stop","session_id":"t"})";
        socket.write("POST /event HTTP/1.1\r\nx-quillmere-token: " + token
                     + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // qWaitFor keeps this thread's event loop running, so objects living in this thread can go
        // on working while the reply is awaited. The wait ends at the end of the reply's head or
        // when the connection closes.
        QByteArray reply;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                reply += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState || reply.contains("\r\n\r\n");
            },
            kWaitMs));
        // "HTTP/1.1 200" is 8 + 1 + 3 = 12 characters, so the reason text after the code is not
        // compared.
        return reply.left(12);
    };
    EXPECT_EQ(status("secret-token"), "HTTP/1.1 200");

    // Replaced as tools replace files: a new file renamed over the old one.
    const QString token = home.file(QStringLiteral(".quillmere/token"));
    // Written beside the old file, so that the rename stays within one folder and puts the whole
    // new token in place in one step.
    ASSERT_TRUE(writeAll(token + QStringLiteral(".new"), "fresh-token\n"));
    ASSERT_EQ(
        ::rename(QFile::encodeName(token + QStringLiteral(".new")).constData(), QFile::encodeName(token).constData()),
        0);
    EXPECT_EQ(status("fresh-token"), "HTTP/1.1 200");
    // The old token has to stop working without a restart: the server must follow the path to the
    // new file and not keep what it read at the start.
    EXPECT_EQ(status("secret-token"), "HTTP/1.1 401");
    EXPECT_EQ(status("other"), "HTTP/1.1 401");
}

} // namespace
