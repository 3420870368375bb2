// The agent hook server under hostile load, and the agents page at many sessions.
//
//   idle   5,000 connections that send nothing: the server's descriptors and memory, and
//          whether /health still answers.
//   junk   300 connections that each send 4 MB of header without an end: memory while
//          they send and after they close.
//   drip   6 connections that hold 3.9 MB of unfinished header and add one byte at a time:
//          /health latency meanwhile.
//   gui    10,000 sessions in the store: time of the GUI thread per hook event (store and
//          agents page model), in this process.
//
// Every connection goes to 127.0.0.1; every loop is bounded in count and time. The server
// runs as a child process (this program with --serve) in a scratch HOME, with the soft
// descriptor limit of a desktop session (1,024) as it inherits it, so that a server
// which raises its own limit shows it. See bench/README.md.

#include "Base/MotionTuning.h"
#include "Base/Prefs.h"
#include "Features/Agents/AgentServer.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Agents/AgentsPageModel.h"
#include "Platform/Clock.h"
#include "Platform/SoundPlayer.h"
#include "Platform/UserDefaults.h"
#if __has_include("Platform/FileLimit.h")
#include "Platform/FileLimit.h"
// Set when the header is found, so the bench also builds without it; serve() then keeps the
// descriptor limit it inherited.
#define QM_RAISES_FILE_LIMIT 1
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Both sides of the exec rely on this number: startServer() puts the pipe's write end here and
// serve() writes its port line to it.
constexpr int kReportFd = 3;

// The store needs a player, but a sound during a run would add audio work to the figures.
class SilentPlayer final : public Platform::SoundPlayer {
public:
    void play(const QString&) override { }
};

// Child side of startServer(). A return before the port line closes fd 3 with the process, which
// the parent reads as end of file and so as a failed start.
int serve(int argc, char** argv)
{
#ifdef QM_RAISES_FILE_LIMIT
    // As the application does at launch.
    Platform::raiseDescriptorLimit();
#endif
    // The objects below hold references to earlier ones, so the order of declaration matters: they
    // are destroyed in reverse, the server first and the application last.
    QCoreApplication app(argc, argv);
    SilentPlayer silent;
    Platform::SystemClock clock;
    QTemporaryDir config;
    Platform::UserDefaults defaults(config.filePath(QStringLiteral("defaults.json")), clock);
    MotionTuning motion;
    Prefs prefs(defaults, motion);
    AgentStore store(clock, silent, prefs);
    AgentServer server(&store, clock);
    server.start(0);
    // The port is not known beforehand, so it is read back after start(); 0 means the server is
    // not listening.
    if (server.port() == 0)
        return 1;
    // The parent reads until it finds the newline, so "port 40123" without one would keep it
    // waiting.
    const std::string line = "port " + std::to_string(server.port()) + "\n";
    [[maybe_unused]] const ssize_t n = ::write(kReportFd, line.data(), line.size());
    // The event loop runs until stopServer() ends the process with a signal.
    return app.exec();
}

// Takes the first word of a line as the key, colon included, and skips the rest when it does not
// match. From "VmRSS:   20480 kB" the caller gets 20480. A process that is gone, or a field that
// is absent, gives -1.
long statusField(pid_t pid, const char* name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = -1;
    while (in >> key) {
        if (key == name) {
            in >> value;
            return value;
        }
        std::getline(in, key);
    }
    return -1;
}

// Rounds down to whole MiB, so 20,479 KiB shows as 19; the -1 for an unreadable process is passed
// on undivided.
long rssMiB(pid_t pid)
{
    const long kib = statusField(pid, "VmRSS:");
    return kib < 0 ? -1 : kib / 1024;
}

// Each entry of /proc/<pid>/fd is one open descriptor of that process.
long descriptors(pid_t pid)
{
    std::error_code error;
    long count = 0;
    // The error_code forms keep a server that dies mid-count from throwing here. A failed step
    // also ends the loop, and the partial count is then discarded for -1.
    for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != fs::directory_iterator(); it.increment(error))
        ++count;
    return error ? -1 : count;
}

// A non-blocking connection to 127.0.0.1:port, connected within `waitMs`; -1 otherwise.
int connectTo(uint16_t port, int waitMs = 1000)
{
    // Non-blocking, so that connect() returns at once and the wait is bounded by poll() below.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        pollfd ready{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        // Writability says that the attempt has ended, not how; SO_ERROR tells success from
        // refusal. errno is tested first, before poll() can overwrite it.
        if (errno != EINPROGRESS || ::poll(&ready, 1, waitMs) != 1
            || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

// Milliseconds for a whole GET /health exchange; -1 when it fails or takes over `limitMs`.
double healthMs(uint16_t port, int limitMs = 5000)
{
    const auto start = Clock::now();
    // What remains of one budget shared by the connect and the reads, so that a server which
    // trickles its reply cannot stretch the total.
    const auto left = [&] {
        return int(limitMs - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    };
    const int fd = connectTo(port, limitMs);
    if (fd < 0)
        return -1;
    // The request ends with the blank line and the loop below reads until the server closes. A
    // server that kept the connection open would be reported as -1 after limitMs.
    const std::string request = "GET /health HTTP/1.1\r\n\r\n";
    std::string reply;
    bool ok = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
    while (ok) {
        pollfd ready{fd, POLLIN, 0};
        if (left() <= 0 || ::poll(&ready, 1, left()) != 1) {
            ok = false;
            break;
        }
        char chunk[512];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        // Zero is the server's close. A reset ends the reading too, and the text received so far
        // decides the result.
        if (n <= 0)
            break;
        reply.append(chunk, size_t(n));
    }
    ::close(fd);
    if (!ok || reply.find("200 OK") == std::string::npos)
        return -1;
    // Covers connecting, sending and waiting for the close, not just the first byte of the reply.
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Negative values are the failure mark of healthMs() and of the empty percentile in drip().
std::string ms(double value)
{
    if (value < 0)
        return "no answer";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", value);
    return text;
}

void sleepMs(int value)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(value));
}

// A port of 0 with a positive pid is a child that never reported; it still has to go through
// stopServer().
struct Server {
    pid_t pid = -1;
    uint16_t port = 0;
};

// Runs this program again with --serve and waits up to 20 s for its port. The caller owns the
// child and must pass the result to stopServer(), whatever the port is.
Server startServer(const fs::path& home)
{
    fs::create_directories(home / "run");
    // A runtime directory is expected to be accessible to its owner alone.
    fs::permissions(home / "run", fs::perms::owner_all);
    int pipeFds[2];
    // Close-on-exec drops both original pipe ends in the new program, which keeps just the copy on
    // fd 3.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    Server server;
    // If fork() fails, pid stays -1: the pipe reads as ended at once, port stays 0 and
    // stopServer() has nothing to do.
    server.pid = ::fork();
    if (server.pid == 0) {
        ::dup2(pipeFds[1], kReportFd);
        // Keeps the server's messages out of the printed figures. The log is truncated at each
        // start, so it holds the output of the latest load's server.
        const int log = ::open((home / "server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (log >= 0) {
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
        }
        // Set after the fork, so the parent keeps its own HOME for the gui load.
        const std::string h = home.string();
        ::setenv("HOME", h.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (h + "/.config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (h + "/.local/state").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (h + "/.local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (h + "/.cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (h + "/run").c_str(), 1);
        // A desktop session's soft limit.
        rlimit files{};
        ::getrlimit(RLIMIT_NOFILE, &files);
        // main() has raised the soft limit for the client side, so it is lowered again here. The
        // hard limit stays, which leaves the server room to raise its own; min() covers a hard
        // limit below 1,024, where setrlimit() would fail.
        files.rlim_cur = std::min<rlim_t>(1024, files.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &files);
        // The resolved path works whatever the working directory or argv[0] was.
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        ::execl(self.c_str(), self.c_str(), "--serve", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // With the parent's write end closed, a child that dies early ends the pipe, and the loop
    // stops then instead of after 20 s.
    std::string text;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline && text.find('\n') == std::string::npos) {
        pollfd ready{pipeFds[0], POLLIN, 0};
        // Waits in slices of 200 ms so that the deadline is checked between them.
        if (::poll(&ready, 1, 200) == 1) {
            char chunk[64];
            const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
            if (n <= 0)
                break;
            text.append(chunk, size_t(n));
        }
    }
    ::close(pipeFds[0]);
    // "port 40123" is parsed from offset 5, and atoi() stops at the newline. Any other text leaves
    // the port at 0.
    if (text.rfind("port ", 0) == 0)
        server.port = uint16_t(std::atoi(text.c_str() + 5));
    return server;
}

void stopServer(const Server& server)
{
    // kill() with -1 would signal every process this user may signal, so a server that was not
    // started must stop here.
    if (server.pid <= 0)
        return;
    ::kill(server.pid, SIGTERM);
    // 250 tries of 20 ms give the server 5 s to end before SIGKILL. waitpid() also reaps it, so no
    // zombie stays behind.
    for (int i = 0; i < 250; ++i) {
        if (::waitpid(server.pid, nullptr, WNOHANG) == server.pid)
            return;
        sleepMs(20);
    }
    ::kill(server.pid, SIGKILL);
    ::waitpid(server.pid, nullptr, 0);
}

// waitpid() gives 0 for a child still running; an ended one gives its pid and a failed call -1,
// both of which count as gone.
bool alive(const Server& server)
{
    return ::waitpid(server.pid, nullptr, WNOHANG) == 0;
}

void closeAll(std::vector<int>& fds)
{
    for (const int fd : fds)
        ::close(fd);
    // Emptied so that a second call cannot close numbers that have since been reused.
    fds.clear();
}

void idle(const Server& server, int count)
{
    std::printf("idle: %d connections that send nothing\n", count);
    std::printf("  before:  %ld descriptors, %ld MiB, /health %s\n", descriptors(server.pid), rssMiB(server.pid),
                ms(healthMs(server.port)).c_str());
    std::vector<int> fds;
    int failed = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // A failed attempt may take 200 ms, so 5,000 of them would need 1,000 s without the deadline.
    for (int i = 0; i < count && Clock::now() < deadline; ++i) {
        const int fd = connectTo(server.port, 200);
        if (fd < 0)
            ++failed;
        else
            fds.push_back(fd);
    }
    // The kernel completes a connection before the server accepts it, so the server needs a moment
    // before its descriptors mean anything.
    sleepMs(1000);
    std::printf("  opened %zu (%d not connected); 1 s later: %ld descriptors, %ld MiB, /health %s\n", fds.size(),
                failed, descriptors(server.pid), rssMiB(server.pid), ms(healthMs(server.port)).c_str());
    closeAll(fds);
    sleepMs(1000);
    std::printf("  closed; 1 s later: %ld descriptors, %ld MiB, /health %s%s\n", descriptors(server.pid),
                rssMiB(server.pid), ms(healthMs(server.port)).c_str(), alive(server) ? "" : " (server gone)");
}

// Feeds the connections in turn so that they grow side by side and the server holds all the
// unfinished headers at once. `bytesEach` includes the opening `head`.
void junk(const Server& server, int count, size_t bytesEach)
{
    std::printf("junk: %d connections each sending %zu bytes of unfinished header\n", count, bytesEach);
    const long before = rssMiB(server.pid);
    std::vector<int> fds;
    // Runs parallel to `fds`. A dropped connection is marked -1 there and not erased, so the
    // indexes keep matching.
    std::vector<size_t> sent;
    const std::string head = "GET / HTTP/1.1\r\nX-Junk: ";
    for (int i = 0; i < count; ++i) {
        const int fd = connectTo(server.port);
        if (fd >= 0 && ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size())) {
            fds.push_back(fd);
            sent.push_back(head.size());
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    const std::string filler(65'536, 'a');
    long peak = before;
    size_t total = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // A round leaves `busy` false when every connection is full or dropped; otherwise the deadline
    // ends the loop.
    for (bool busy = true; busy && Clock::now() < deadline;) {
        busy = false;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i] < 0 || sent[i] >= bytesEach)
                continue;
            // The minimum makes the last piece land exactly on `bytesEach`: after 24 bytes of head
            // and 61 full pieces of 65,536, the last one is 2,280 bytes.
            const ssize_t n = ::send(fds[i], filler.data(), std::min(filler.size(), bytesEach - sent[i]),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent[i] += size_t(n);
                total += size_t(n);
                busy = true;
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                ::close(fds[i]);
                fds[i] = -1;
            } else {
                // The socket buffer is full because the server has not read yet, so this
                // connection is tried again next round.
                busy = true;
            }
        }
        peak = std::max(peak, rssMiB(server.pid));
        if (busy)
            sleepMs(1);
    }
    sleepMs(500);
    // The server may still be reading what the kernel had buffered, so memory can grow after the
    // last send.
    peak = std::max(peak, rssMiB(server.pid));
    // A drop is noticed when a send fails, so a connection closed by the server after its last
    // send still counts as open.
    const long open = std::count_if(fds.begin(), fds.end(), [](int fd) { return fd >= 0; });
    // `total` leaves out the heads and the division rounds down, so 300 full connections of
    // 4,000,000 bytes show as 1199 MB.
    std::printf("  before %ld MiB; while sending (%zu MB taken in all, %ld connections still open): peak %ld MiB, "
                "%ld descriptors, /health %s\n",
                before, total / 1'000'000, open, peak, descriptors(server.pid), ms(healthMs(server.port)).c_str());
    for (int& fd : fds) {
        if (fd >= 0)
            ::close(fd);
    }
    sleepMs(1000);
    std::printf("  closed; 1 s later: %ld MiB, /health %s\n", rssMiB(server.pid), ms(healthMs(server.port)).c_str());
}

// Fills the connections first, then one thread adds bytes while this one times /health. `fds` does
// not change while both run, so it needs no lock.
void drip(const Server& server, int count, size_t prefill, int seconds)
{
    std::printf("drip: %d connections holding %zu bytes of header, then one byte a millisecond each, %d s\n", count,
                prefill, seconds);
    std::vector<int> fds;
    const std::string head = "GET / HTTP/1.1\r\nX-Drip: " + std::string(prefill, 'a');
    for (int i = 0; i < count; ++i) {
        const int fd = connectTo(server.port);
        if (fd < 0)
            continue;
        // Blocking, bounded: the whole prefill goes out unless the server drops the connection.
        timeval timeout{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        size_t done = 0;
        while (done < head.size()) {
            const ssize_t n = ::send(fd, head.data() + done, head.size() - done, MSG_NOSIGNAL);
            // Ends the prefill on a send timeout or a drop. The descriptor is kept even so, and
            // its later failed sends are not counted as dripped.
            if (n <= 0)
                break;
            done += size_t(n);
        }
        fds.push_back(fd);
    }
    std::atomic<bool> stop{false};
    std::atomic<long> dripped{0};
    std::thread dripper([&] {
        while (!stop) {
            for (const int fd : fds) {
                // The sockets are blocking by now; without MSG_DONTWAIT one full buffer would hold
                // up the bytes of all the others.
                if (::send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
                    ++dripped;
            }
            sleepMs(1);
        }
    });
    std::vector<double> latencies;
    int unanswered = 0;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    // The end is tested between requests, so a last unanswered one can run up to 5 s past it.
    while (Clock::now() < end) {
        const double value = healthMs(server.port, 5000);
        if (value < 0)
            ++unanswered;
        else
            latencies.push_back(value);
        sleepMs(100);
    }
    stop = true;
    // Joined before the descriptors are closed; otherwise the thread could send on a closed or
    // reused number.
    dripper.join();
    closeAll(fds);
    std::sort(latencies.begin(), latencies.end());
    // Rounds the index down: of 10 sorted values the median is index 4, p90 is index 8 and 1.0
    // gives the last. With no values it gives -1, shown as "no answer".
    const auto at = [&](double q) { return latencies.empty() ? -1 : latencies[size_t(q * (latencies.size() - 1))]; };
    std::printf("  %ld bytes dripped; /health: %zu answered (median %s, p90 %s, max %s), %d not within 5 s\n",
                dripped.load(), latencies.size(), ms(at(0.5)).c_str(), ms(at(0.9)).c_str(), ms(at(1.0)).c_str(),
                unanswered);
}

void gui(int argc, char** argv, int sessions, int events)
{
    std::printf("gui: %d sessions, %d events\n", sessions, events);
    // Must be set before the application object is built, which reads it; the bench then needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SilentPlayer silent;
    Platform::SystemClock clock;
    QTemporaryDir config;
    Platform::UserDefaults defaults(config.filePath(QStringLiteral("defaults.json")), clock);
    MotionTuning motion;
    Prefs prefs(defaults, motion);
    AgentStore store(clock, silent, prefs);
    // Filled before the model is attached, so the setup does not pay for 10,000 model updates.
    for (int i = 0; i < sessions; ++i)
        store.record(NotchCore::AgentEvent("s" + std::to_string(i), "SessionStart", "/work/p" + std::to_string(i)));
    AgentsPageModel model;
    model.setClock(&clock);
    model.setStore(&store);
    std::printf("  %lld sessions in the store, %d rows\n", static_cast<long long>(store.sessions().size()),
                model.rows()->rowCount());
    std::vector<double> times;
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    for (int i = 0; i < events && Clock::now() < deadline; ++i) {
        // Steps through sessions far apart: 0, 7919, 5838 and so on. 7919 shares no factor with
        // 10,000, so no session repeats within the run.
        NotchCore::AgentEvent event("s" + std::to_string((i * 7919) % sessions), "PreToolUse",
                                    "/work/p" + std::to_string(i), std::string("Read"));
        QElapsedTimer timer;
        // Started after the event is built, so the time is that of record() and the model's
        // response to it.
        timer.start();
        store.record(event);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("  per event: median %s, max %s (%zu events)\n", ms(times[times.size() / 2]).c_str(),
                ms(times.back()).c_str(), times.size());

    // A 1 MB text in a session: the rows model and the text the page lays out.
    NotchCore::AgentEvent big("s0", "PostToolUse", "/work/p0", std::string("TodoWrite"));
    big.tool_input = NotchCore::JSONValue::parse(R"({"todos":[{"content":")" + std::string(1'000'000, 'x')
                                                 + R"(","status":"in_progress"}]})")
                         .value();
    QElapsedTimer timer;
    timer.start();
    store.record(big);
    const double recordMs = double(timer.nsecsElapsed()) / 1e6;
    // Read after the time is taken, so building this value is not part of the event's figure.
    const qsizetype shown = model.focused().value(QStringLiteral("lastActivity")).toString().size();
    std::printf("  a 1 MB to-do: %s for the event; the page is given %lld characters of it\n", ms(recordMs).c_str(),
                static_cast<long long>(shown));
}

} // namespace

// With no argument all four loads run, with a load's name just that one; a name that matches none
// runs nothing and still exits 0.
int main(int argc, char** argv)
{
    // Tested first because the child is this same program and must become the server, not start
    // loads of its own.
    if (argc >= 2 && std::strcmp(argv[1], "--serve") == 0)
        return serve(argc, argv);
    std::string only = argc >= 2 ? argv[1] : "";
    // Lines appear as they are printed even when the output goes to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The client side needs its own descriptors for the idle connections.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    if (only.empty() || only != "gui") {
        char pattern[] = "/tmp/agent-abuse.XXXXXX";
        if (!::mkdtemp(pattern))
            return 1;
        const fs::path home(pattern);
        // Every load gets a fresh server, so memory left over from one does not raise the baseline
        // of the next.
        const auto run = [&](const char* name, auto&& measure) {
            if (!only.empty() && only != name)
                return;
            const Server server = startServer(home);
            if (server.port == 0) {
                std::fprintf(stderr, "the agent server did not start\n");
                // The child may be running without having reported, so it is stopped and reaped on
                // this path too.
                stopServer(server);
                return;
            }
            measure(server);
            stopServer(server);
        };
        run("idle", [](const Server& s) { idle(s, 5'000); });
        run("junk", [](const Server& s) { junk(s, 300, 4'000'000); });
        run("drip", [](const Server& s) { drip(s, 6, 3'900'000, 10); });
        fs::remove_all(home);
    }
    // Last, because it creates the Qt application in this process; the forks above happen before
    // Qt exists here.
    if (only.empty() || only == "gui")
        gui(argc, argv, 10'000, 20);
    return 0;
}
