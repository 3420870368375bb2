// Load generator for the agent hook server, with nginx on the same machine as the yardstick.
//
// Every request is a fresh loopback connection with "Connection: close", as the hook script
// makes them. Each server runs in its own process; this program only sends, so both are
// measured by the same client. See bench/README.md.

#include "agent_load_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kDefaultRequests = 20'000;
// Under the 512 connections the server holds at once: past them it refuses new ones.
constexpr int kDefaultHeld = 500;
// An odd number gives a true middle run; with an even one runAll() takes the faster of the two in
// the middle.
constexpr int kDefaultRepeat = 3;
// Sent per path and target before counting starts, and absent from the figures.
constexpr int kWarmUpRequests = 500;
// Agreed between spawn(), which puts the pipe here, and serveAgentServer(), which is given the
// number.
constexpr int kReportFd = 3;
// Bounds every run, whatever the request count.
constexpr auto kRunCeiling = std::chrono::seconds(120);
// Closing thousands of connections leaves the kernel work for a moment after a run; the next
// run would pay for it.
constexpr auto kSettle = std::chrono::seconds(2);
// Shared by both servers: nginx has this long to accept a connection, the agent server to report
// its port.
constexpr auto kStartCeiling = std::chrono::seconds(15);
// Applies to one blocking call, not to a whole exchange, which can take longer if bytes keep
// arriving.
constexpr int kSocketTimeoutSeconds = 10;
// The three aims are printed as met or NOT met and do not change the exit status.
constexpr double kAimRateShare = 1.0;
constexpr double kAimCpuShare = 1.5;
// At 64 KiB each, the default 500 prompts come to 31.25 MiB, just under this.
constexpr double kAimHeldMiB = 32; // 64 KiB a prompt

// Constant, so every /event request has the same size and both servers receive the same bytes of
// body.
const char* const kEventBody = R"({"session_id":"agent-load","hook_event_name":"PostToolUse","cwd":"/tmp/agent-load",)"
                               R"("tool_name":"Read","tool_input":{"file_path":"/tmp/agent-load/notes.txt"}})";

// main() keeps `requests` and `repeat` at 1 or more; runAll() takes the middle of the repeats and
// needs at least one.
struct Options {
    int requests = kDefaultRequests;
    int repeat = kDefaultRepeat;
    bool verbose = false;
    int held = kDefaultHeld;
    bool quillmere = true;
    bool nginx = true;
};

// `pid` is the root of the process tree whose CPU time is counted, so for nginx it has to be the
// master.
struct Target {
    std::string name;
    uint16_t port = 0;
    std::string token;
    pid_t pid = -1;
};

// `completed` and the percentiles, in milliseconds, cover replies with status 200; everything else
// sent is in `failed`.
struct RunResult {
    std::string path;
    int clients = 0;
    int completed = 0;
    int failed = 0;
    double seconds = 0;
    double p50 = 0;
    double p99 = 0;

    // 20,000 completed in 2.5 s is 8,000 a second. Failed requests do not raise the rate, though
    // their time is in `seconds`.
    double rate() const { return seconds > 0 ? completed / seconds : 0; }
};

// CPU time (user and system, in clock ticks) by thread name.
using ThreadTimes = std::map<std::string, long>;

// `runs` holds one entry per load in the order of runAll()'s list, the same for every target,
// which lets main() compare two targets by index.
struct TargetResult {
    std::vector<RunResult> runs;
    // Spent by the server's threads during the counted runs.
    ThreadTimes cpu;
    // Failed requests count here too, since the server may have spent CPU time on them.
    long requests = 0;
};

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A blocking socket that the caller must close; -1 on failure.
int connectTo(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Set before connect() because on Linux the send timeout bounds the connect as well.
    timeval timeout{kSocketTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send() may take just part of the bytes, so it is repeated from where it stopped. A timeout, a
// reset or a closed peer gives false.
bool sendAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// One request on its own connection, read until the server closes it. True for a 200.
bool exchange(uint16_t port, const std::string& request)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return false;
    bool ok = sendAll(fd, request);
    std::string reply;
    char buffer[4096];
    ssize_t n = 0;
    // Reads to the end of the stream, so the measured time includes the server's close. A server
    // that ignored "Connection: close" would fail here after the receive timeout.
    while (ok && (n = ::recv(fd, buffer, sizeof buffer, 0)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        reply.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // The space after 200 makes this an exact match of the status code; an HTTP/1.0 reply counts
    // as failed.
    return ok && reply.starts_with("HTTP/1.1 200 ");
}

std::string healthRequest()
{
    return "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// Content-Length is taken from the body itself, so the two cannot drift apart. The path and token
// go in unescaped and must not contain line breaks.
std::string postRequest(const std::string& path, const std::string& token, const std::string& body)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nx-quillmere-token: " + token
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

// Nearest-rank percentile of sorted values.
double percentile(const std::vector<double>& sorted, double share)
{
    if (sorted.empty())
        return 0;
    // For 10 values, 0.50 gives rank 5 and 0.99 gives 9.9, rounded up to 10, the largest value.
    const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    // Ranks count from 1. A share of 0 would give rank 0, and subtracting 1 from that would wrap
    // around.
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// Sends `total` requests from `clients` threads, each of which starts its next request when the
// last one has ended, so the load never has more than `clients` connections in progress.
RunResult runLoad(uint16_t port, const std::string& path, const std::string& request, int clients, int total)
{
    // Hands out tickets: a thread that draws a number below `total` sends one request. Faster
    // threads draw more, and the counter ends above `total` because every thread draws one ticket
    // too many.
    std::atomic<int> next{0};
    std::atomic<int> failed{0};
    // One list per thread, so times are stored without a lock. The outer vector keeps its size
    // while the threads run, so their references stay valid.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    const auto start = SteadyClock::now();
    const auto deadline = start + kRunCeiling;

    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            auto& mine = latencies[static_cast<size_t>(i)];
            // Avoids most growth while timing: 20,000 requests over 64 clients reserve 313 places
            // each. A thread that gets more than its share just grows its list.
            mine.reserve(static_cast<size_t>(total / clients + 1));
            // Requests left over at the deadline are never sent and count neither as completed nor
            // as failed.
            while (next.fetch_add(1) < total && SteadyClock::now() < deadline) {
                const auto sent = SteadyClock::now();
                const bool ok = exchange(port, request);
                const std::chrono::duration<double, std::milli> took = SteadyClock::now() - sent;
                // Failures are left out of the times, since a refused connection would look fast
                // and a timeout would hide the rest.
                if (ok)
                    mine.push_back(took.count());
                else
                    ++failed;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Taken after the last join, so it includes starting the threads and the slowest client's
    // final request.
    const std::chrono::duration<double> elapsed = SteadyClock::now() - start;

    std::vector<double> all;
    for (const auto& part : latencies)
        all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end());

    RunResult result;
    result.path = path;
    result.clients = clients;
    // Each success left one time, so the number of times is the number of completed requests.
    result.completed = static_cast<int>(all.size());
    result.failed = failed.load();
    result.seconds = elapsed.count();
    result.p50 = percentile(all, 0.50);
    result.p99 = percentile(all, 0.99);
    return result;
}

// CPU time of every thread of `pid` and of its child processes (nginx's worker), by thread name.
void addThreadTimes(pid_t pid, ThreadTimes& times)
{
    const fs::path process = "/proc/" + std::to_string(pid);
    // A process that is gone yields an empty listing here instead of an exception, and adds
    // nothing.
    std::error_code error;
    for (const auto& task : fs::directory_iterator(process / "task", error)) {
        std::ifstream in(task.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // The name sits in parentheses and may itself contain spaces or a closing one, so the
        // first opening and the last closing one are its limits. "7 (a) b) S" gives the name "a)
        // b".
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        // Skips the closing parenthesis and the space, so the split starts at the state. Field 14
        // is therefore at index 14 - 3 = 11.
        std::istringstream fields(stat.substr(close + 2));
        std::vector<std::string> values{std::istream_iterator<std::string>(fields), {}};
        // utime and stime are the 14th and 15th fields; the state, the 3rd, comes first here.
        std::string name = stat.substr(open + 1, close - open - 1);
        // The first thread of a process has the process's own number as its id. The mark keeps it
        // apart from other threads that share its name.
        if (task.path().filename() == std::to_string(pid))
            name += " (main)";
        // Adds instead of assigning, so threads of one name are summed, also across processes:
        // nginx's master and its worker end up under one key.
        if (values.size() > 12)
            times[name] += std::stol(values[11]) + std::stol(values[12]);
    }
    // The kernel lists here the children started by the main thread. Where the file is missing the
    // read fails and no children are added.
    std::ifstream children(process / "task" / std::to_string(pid) / "children");
    pid_t child = 0;
    while (children >> child)
        addThreadTimes(child, times);
}

ThreadTimes threadTimes(pid_t pid)
{
    ThreadTimes times;
    addThreadTimes(pid, times);
    return times;
}

// Runs each of the four loads `repeat` times on every target, the targets taking turns so
// that whatever else runs on the machine weighs on all of them alike. Keeps, for each target
// and load, the run of median rate.
std::vector<TargetResult> runAll(const std::vector<Target>& targets, const Options& options)
{
    struct Load {
        std::string path;
        int clients;
    };
    // One client shows the cost of a single exchange, 64 show the server under concurrent
    // connections.
    const std::vector<Load> loads = {{"/health", 1}, {"/event", 1}, {"/health", 64}, {"/event", 64}};
    const auto request = [](const Target& target, const std::string& path) {
        // nginx gets the same bytes as the agent server apart from the token's value, so the
        // client's work is alike for both.
        return path == "/health" ? healthRequest() : postRequest(path, target.token, kEventBody);
    };

    // Warms caches and allocators before anything is counted.
    for (const auto& target : targets) {
        for (const std::string path : {"/health", "/event"})
            runLoad(target.port, path, request(target, path), 8, kWarmUpRequests);
    }

    // Taken after the warm-up, so that its CPU time is subtracted out below.
    std::vector<ThreadTimes> cpuBefore;
    for (const auto& target : targets)
        cpuBefore.push_back(threadTimes(target.pid));
    // Indexed by target, then load, with one result added per round.
    std::vector<std::vector<std::vector<RunResult>>> runs(targets.size(),
                                                          std::vector<std::vector<RunResult>>(loads.size()));
    for (int round = 0; round < options.repeat; ++round) {
        for (size_t l = 0; l < loads.size(); ++l) {
            // With two targets the even rounds run 0, 1 and the odd ones 1, 0, so neither always
            // follows the other.
            for (size_t k = 0; k < targets.size(); ++k) {
                // Alternate who goes first.
                const size_t t = round % 2 == 0 ? k : targets.size() - 1 - k;
                // Also separates the first run from the warm-up. The pauses alone come to 48 s
                // with two targets, four loads and three rounds.
                std::this_thread::sleep_for(kSettle);
                runs[t][l].push_back(runLoad(targets[t].port, loads[l].path, request(targets[t], loads[l].path),
                                             loads[l].clients, options.requests));
                if (options.verbose) {
                    const RunResult& run = runs[t][l].back();
                    std::printf("  round %d %-9s %-8s %3d clients %8.0f req/s  p50 %.3f  p99 %.3f ms\n", round + 1,
                                targets[t].name.c_str(), run.path.c_str(), run.clients, run.rate(), run.p50, run.p99);
                    std::fflush(stdout);
                }
            }
        }
    }

    std::vector<TargetResult> results(targets.size());
    for (size_t t = 0; t < targets.size(); ++t) {
        // The counters in /proc run from the thread's start, so the earlier reading is subtracted.
        // A name that was not there before began at zero and is left whole.
        results[t].cpu = threadTimes(targets[t].pid);
        for (const auto& [name, ticks] : cpuBefore[t])
            results[t].cpu[name] -= ticks;
        for (auto& repeats : runs[t]) {
            // Summed over all rounds and stored in the median run, so a failure in a run that is
            // not shown still appears in the table and in the exit status.
            int failed = 0;
            for (const auto& run : repeats)
                failed += run.failed;
            std::sort(repeats.begin(), repeats.end(),
                      [](const RunResult& a, const RunResult& b) { return a.rate() < b.rate(); });
            // Of three sorted runs this is the second; of two it is the faster.
            RunResult median = repeats[repeats.size() / 2];
            median.failed = failed;
            for (const auto& run : repeats)
                results[t].requests += run.completed + run.failed;
            results[t].runs.push_back(median);
        }
    }
    return results;
}

// Server CPU time a request in microseconds, over every counted run; 0 when unknown.
double cpuPerRequest(const TargetResult& target)
{
    long total = 0;
    for (const auto& [thread, ticks] : target.cpu)
        total += ticks;
    // No ticks means that /proc could not be read or that the work was shorter than a tick. main()
    // skips the CPU comparison when either side gives 0.
    if (target.requests <= 0 || total <= 0)
        return 0;
    // Microseconds in a tick: 10,000 at 100 ticks a second. 1,200 ticks over 240,000 requests are
    // then 50 us each.
    const double tick = 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    return static_cast<double>(total) * tick / static_cast<double>(target.requests);
}

// The caller must have the CPU times already; nothing is read from the server here, so it may have
// ended.
void printResults(const std::string& name, const TargetResult& target)
{
    const auto& results = target.runs;
    std::printf("\n%s\n", name.c_str());
    std::printf("  %-8s %7s %10s %10s %10s %8s\n", "path", "clients", "req/s", "p50 ms", "p99 ms", "failed");
    for (const auto& r : results)
        std::printf("  %-8s %7d %10.0f %10.3f %10.3f %8d\n", r.path.c_str(), r.clients, r.rate(), r.p50, r.p99,
                    r.failed);
    long total = 0;
    for (const auto& [thread, ticks] : target.cpu)
        total += ticks;
    if (target.requests > 0 && total > 0) {
        const double tick = 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
        std::printf("  server CPU: %.0f us a request;", static_cast<double>(total) * tick / target.requests);
        for (const auto& [thread, ticks] : target.cpu) {
            // Leaves out threads below 2% of the total: of 1,000 ticks, a thread needs at least 20
            // to be listed.
            if (ticks * 50 >= total)
                std::printf(" %s %.0f%%", thread.c_str(), 100.0 * static_cast<double>(ticks) / total);
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

// Resident memory of a process in KiB, from /proc; -1 when it cannot be read.
long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // strtol() skips the spaces after the colon and stops before the "kB".
        if (line.starts_with("VmRSS:"))
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

double mib(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

// Binding to port 0 lets the kernel choose a number, which getsockname() reads back. nginx needs
// it in its configuration before it starts. Any failure gives 0.
uint16_t freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// A connection that succeeds shows that something is listening, and is closed without sending
// anything.
bool waitForPort(uint16_t port, pid_t server)
{
    const auto deadline = SteadyClock::now() + kStartCeiling;
    while (SteadyClock::now() < deadline) {
        const int fd = connectTo(port);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        // A server that has exited, say over a bad configuration, ends the wait at once instead of
        // after 15 s.
        if (::waitpid(server, nullptr, WNOHANG) == server)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Ends a child that this program started: a polite signal first, then a hard one.
void stopChild(pid_t pid, int politeSignal)
{
    // A failed fork() leaves -1 here, and kill() with -1 would reach every process this user may
    // signal.
    if (pid <= 0)
        return;
    ::kill(pid, politeSignal);
    const auto deadline = SteadyClock::now() + std::chrono::seconds(10);
    while (SteadyClock::now() < deadline) {
        // Reaps the child as well, so the loop ends as soon as it has exited.
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Starts `argv` with stdout and stderr in `logPath`; `reportPipe`, when given, becomes fd 3.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& logPath, int reportPipe = -1,
            const std::vector<std::pair<std::string, std::string>>& environment = {})
{
    // The parent returns here, and so does a failed fork() with -1. Callers notice that through
    // their start check, and stopChild() ignores it.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log >= 0) {
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
    }
    // The copy made by dup2() lacks close-on-exec, so fd 3 survives execv() while the pipe's own
    // ends are closed.
    if (reportPipe >= 0)
        ::dup2(reportPipe, kReportFd);
    // After the fork, so these values reach the new program and leave this one's environment
    // alone.
    for (const auto& [name, value] : environment)
        ::setenv(name.c_str(), value.c_str(), 1);
    // execv() wants an array of mutable pointers closed by a null. They point into `argv`, which
    // lives until the program is replaced.
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    // Reached when execv() has failed. The reason goes to the log, which the callers print, and
    // _exit() leaves the parent's buffered output and exit handlers alone.
    std::perror(args[0]);
    ::_exit(127);
}

// A file that cannot be opened gives an empty string, which suits its use in error messages.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- nginx ----

std::optional<fs::path> findProgram(const std::string& name)
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Added last so that PATH wins. nginx is commonly installed in these folders, which an
    // ordinary user's PATH may not have.
    path += ":/usr/sbin:/sbin";
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty())
            continue;
        const fs::path candidate = fs::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// Collects standard output alone; a command that writes to standard error needs its own
// redirection. Gives an empty string when the shell cannot be started.
std::string commandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

struct Nginx {
    pid_t pid = -1;
    uint16_t port = 0;
    std::string version;
};

// One worker, no access log, every location answering 200: the cheapest HTTP server nginx makes.
std::optional<Nginx> startNginx(const fs::path& program, const fs::path& folder)
{
    Nginx nginx;
    nginx.port = freePort();
    // nginx prints this to standard error, hence the redirection. The text supplies both the
    // version for the heading and the build options tested below.
    const std::string build = commandOutput(program.string() + " -V 2>&1");
    nginx.version = build.substr(0, build.find('\n'));
    // "nginx version: nginx/..." is cut to start at "nginx/"; a first line without that stays
    // whole.
    if (const auto slash = nginx.version.find("nginx/"); slash != std::string::npos)
        nginx.version = nginx.version.substr(slash);

    fs::create_directories(folder / "logs");
    const std::string dir = folder.string();
    std::string temps = "  client_body_temp_path " + dir + "/body;\n";
    // Temporary folders of the modules this nginx was built with, kept inside the prefix.
    for (const char* module : {"proxy", "fastcgi", "uwsgi", "scgi"}) {
        // nginx refuses a directive whose module it lacks. A build with
        // "--without-http_scgi_module" therefore gets no scgi_temp_path line, while the other
        // three are written.
        if (build.find(std::string("--without-http_") + module + "_module") == std::string::npos)
            temps += std::string("  ") + module + "_temp_path " + dir + "/" + module + ";\n";
    }
    // The stream is a temporary that ends with this statement, so the file is complete and closed
    // before nginx is started. "daemon off" keeps the spawned pid the master's, on which stopping
    // and CPU counting depend.
    std::ofstream(folder / "nginx.conf") << "worker_processes 1;\n"
                                         << "daemon off;\n"
                                         << "pid " << dir << "/nginx.pid;\n"
                                         << "error_log " << dir << "/logs/error.log warn;\n"
                                         << "events { worker_connections 4096; }\n"
                                         << "http {\n"
                                         << "  access_log off;\n"
                                         << temps << "  server {\n"
                                         << "    listen 127.0.0.1:" << nginx.port << ";\n"
                                         << "    location / {\n"
                                         << "      default_type application/json;\n"
                                         << "      return 200 '{\"ok\":true}';\n"
                                         << "    }\n"
                                         << "  }\n"
                                         << "}\n";

    // The prefix and the early error log lie in the scratch folder, so nginx need not write to the
    // system's own folders.
    nginx.pid = spawn({program.string(), "-p", dir + "/", "-c", dir + "/nginx.conf", "-e", dir + "/logs/error.log"},
                      folder / "logs/stdout.log");
    if (nginx.pid < 0 || !waitForPort(nginx.port, nginx.pid)) {
        std::fprintf(stderr, "nginx did not start:\n%s%s\n", readFile(folder / "logs/stdout.log").c_str(),
                     readFile(folder / "logs/error.log").c_str());
        stopChild(nginx.pid, SIGTERM);
        return std::nullopt;
    }
    return nginx;
}

// ---- the agent server ----

// Lines the server process writes on fd 3 ("port N", "pending N").
class ReportReader {
public:
    // The descriptor is borrowed: the reader does not close it, and whoever holds it must keep it
    // open as long as the reader is used.
    explicit ReportReader(int fd) : m_fd(fd) { }

    // The value of the first line "`key` N" read from now on that satisfies `accept`.
    std::optional<long> waitFor(const std::string& key, const std::function<bool(long)>& accept,
                                std::chrono::seconds ceiling)
    {
        const auto deadline = SteadyClock::now() + ceiling;
        for (;;) {
            // Lines already read come first. One read may bring several, and poll() would not wake
            // again for bytes that have left the pipe.
            const auto newline = m_buffer.find('\n');
            if (newline != std::string::npos) {
                const std::string line = m_buffer.substr(0, newline);
                // Removed whether it matches or not, so a later call does not see it. Waiting for
                // "pending" of 500 or more uses up "pending 499" on the way.
                m_buffer.erase(0, newline + 1);
                // The space stops a key from matching a longer word that begins with it.
                if (line.starts_with(key + " ")) {
                    const long value = std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
                    if (accept(value))
                        return value;
                }
                continue;
            }
            // Reached when no complete line is left, so lines already buffered are examined even
            // past the deadline.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd watch{m_fd, POLLIN, 0};
            // A timeout or an interrupting signal goes round again, and the time check above
            // decides whether to stop.
            if (::poll(&watch, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            // End of file means that every write end is closed, so the server is gone and no line
            // can follow.
            if (n <= 0)
                return std::nullopt;
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }

private:
    int m_fd;
    // Holds partial lines, and whole ones behind a match, from one call to the next.
    std::string m_buffer;
};

// Dropping this struct neither stops the process nor closes the pipe; main() does both, in that
// order.
struct AgentServerProcess {
    pid_t pid = -1;
    uint16_t port = 0;
    std::string token;
    std::unique_ptr<ReportReader> reports;
    int reportFd = -1;
};

std::optional<AgentServerProcess> startAgentServer(const fs::path& home)
{
    AgentServerProcess server;
    // A known token, placed where the server looks for it.
    server.token = "agent-load-" + std::to_string(::getpid()) + "-" + std::to_string(std::time(nullptr));
    fs::create_directories(home / ".quillmere");
    fs::permissions(home / ".quillmere", fs::perms::owner_all);
    {
        // Written before the server is started, so that the token is there when it looks. A short
        // write counts as a failure, since a truncated token would not match the one sent.
        const int fd = ::open((home / ".quillmere/token").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0
            || ::write(fd, server.token.data(), server.token.size()) != static_cast<ssize_t>(server.token.size())) {
            std::perror("token");
            return std::nullopt;
        }
        ::close(fd);
    }
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);

    int pipeFds[2];
    // Close-on-exec matters beyond this child: nginx is started later and would otherwise inherit
    // the read end.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    const std::string h = home.string();
    server.pid = spawn({fs::read_symlink("/proc/self/exe").string(), "--serve"}, home / "server.log", pipeFds[1],
                       {{"HOME", h},
                        {"XDG_CONFIG_HOME", h + "/.config"},
                        {"XDG_STATE_HOME", h + "/.local/state"},
                        {"XDG_DATA_HOME", h + "/.local/share"},
                        {"XDG_CACHE_HOME", h + "/.cache"},
                        {"XDG_RUNTIME_DIR", h + "/run"},
                        {"QT_QPA_PLATFORM", "offscreen"}});
    ::close(pipeFds[1]);
    // This process's write end is closed by now, so the server's death shows as end of file to the
    // reader.
    server.reportFd = pipeFds[0];
    server.reports = std::make_unique<ReportReader>(server.reportFd);
    const auto port = server.reports->waitFor(
        "port", [](long p) { return p > 0; }, kStartCeiling);
    // No port within the ceiling, or an early exit. The server's log explains it, and a child that
    // is still running is stopped.
    if (!port) {
        std::fprintf(stderr, "the agent server did not start:\n%s\n", readFile(home / "server.log").c_str());
        stopChild(server.pid, SIGTERM);
        ::close(server.reportFd);
        return std::nullopt;
    }
    server.port = static_cast<uint16_t>(*port);
    return server;
}

// Memory is in KiB, with -1 for a reading that failed. The two flags tell whether the store's own
// count reached all the prompts and then came back to zero.
struct HeldResult {
    int opened = 0;
    int answeredEarly = 0;
    long before = -1;
    long held = -1;
    long closed = -1;
    bool allPending = false;
    bool allExpired = false;
};

// Opens `count` permission prompts, each a connection the server holds until decided, and
// reads the server's memory before, while they are held and once they are closed.
HeldResult holdPrompts(AgentServerProcess& server, int count)
{
    HeldResult result;
    result.before = residentKiB(server.pid);
    std::vector<int> sockets;
    sockets.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The number makes each command different, so no two prompts have the same content.
        const std::string body = R"({"session_id":"agent-load-held","hook_event_name":"PermissionRequest",)"
                                 R"("cwd":"/tmp/agent-load","tool_name":"Bash","tool_input":{"command":"echo )"
            + std::to_string(i) + R"("}})";
        // The first failure ends the opening. The caller sees it as `opened` below `count`, and
        // the rest is measured with what was opened.
        const int fd = connectTo(server.port);
        if (fd < 0)
            break;
        if (!sendAll(fd, postRequest("/permission", server.token, body))) {
            ::close(fd);
            break;
        }
        sockets.push_back(fd);
    }
    result.opened = static_cast<int>(sockets.size());
    // A sent request may still be unread or unparsed. Memory is read after the store has counted
    // the prompts, or after 60 s without that.
    result.allPending = server.reports
                            ->waitFor(
                                "pending", [&](long n) { return n >= result.opened; }, std::chrono::seconds(60))
                            .has_value();
    // A held prompt has nothing to read yet.
    for (const int fd : sockets) {
        pollfd watch{fd, POLLIN, 0};
        // Readable means that an answer has arrived or that the server has closed the connection;
        // both show a prompt that is not being held.
        if (::poll(&watch, 1, 0) > 0)
            ++result.answeredEarly;
    }
    // Has to come before the loop below, which lets the prompts go.
    result.held = residentKiB(server.pid);
    // Dropped, as when the hook is killed mid-prompt: a reset. A plain close is only the end
    // of the request, which a hook that half-closes after sending also shows, so the server
    // keeps that prompt until the hold ends.
    for (const int fd : sockets) {
        // Linger switched on with zero seconds makes close() send a reset instead of the normal
        // end of stream.
        const linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(fd);
    }
    // Earlier lines with higher counts are passed over until the zero comes.
    result.allExpired = server.reports
                            ->waitFor(
                                "pending", [](long n) { return n == 0; }, std::chrono::seconds(60))
                            .has_value();
    result.closed = residentKiB(server.pid);
    return result;
}

// Raises the soft limit and does not lower one that is already higher. It stops at the hard limit,
// so fewer descriptors than asked for may be available.
void raiseFileLimit(int needed)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= static_cast<rlim_t>(needed))
        return;
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(needed));
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

void usage()
{
    std::printf("usage: agent_load [--requests N] [--repeat N] [--held N] [--verbose]\n"
                "                  [--no-nginx] [--no-quillmere]\n"
                "  --requests N   requests in each run (default %d)\n"
                "  --repeat N     runs of each load; the median run is shown (default %d)\n"
                "  --held N       permission prompts held for the memory figure (default %d)\n"
                "  --verbose      show every run as it ends\n",
                kDefaultRequests, kDefaultRepeat, kDefaultHeld);
}

const char* met(bool yes)
{
    return yes ? "met" : "NOT met";
}

} // namespace

int main(int argc, char** argv)
{
    // The spawned server is this same program. It has to branch off before the options, where
    // "--serve" would be taken as unknown.
    if (argc >= 2 && std::strcmp(argv[1], "--serve") == 0)
        return serveAgentServer(argc, argv, kReportFd);

    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option without its value falls through to the usage text. atoi() turns a word into 0,
        // so "--requests abc" means 1 request, and "--held abc" means 0 and skips that phase.
        if (arg == "--requests" && i + 1 < argc)
            options.requests = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--repeat" && i + 1 < argc)
            options.repeat = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--held" && i + 1 < argc)
            options.held = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--verbose")
            options.verbose = true;
        else if (arg == "--no-nginx")
            options.nginx = false;
        else if (arg == "--no-quillmere")
            options.quillmere = false;
        else {
            usage();
            // Asking for help is a success; an unknown or incomplete option exits with 2.
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }
    ::signal(SIGPIPE, SIG_IGN);
    // The default of 500 asks for 1,524: the held sockets plus room for 64 clients, the logs and
    // the pipe. The servers are started later and inherit the limit.
    raiseFileLimit(options.held + 1024);

    std::optional<fs::path> nginxProgram;
    if (options.nginx) {
        // Looked up before the scratch folder exists, so leaving here has nothing to clean up.
        nginxProgram = findProgram("nginx");
        if (!nginxProgram) {
            std::fprintf(stderr,
                         "nginx is not installed; the comparison needs it. Install it with\n"
                         "  apt-get install -y nginx-light     (or: apt-get install -y nginx)\n"
                         "or run with --no-nginx for the agent server's figures alone.\n");
            return 1;
        }
    }

    // mkdtemp() writes the final name over the X's, so this must be an array and not a string
    // literal.
    char pattern[] = "/tmp/agent-load.XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path scratch = pattern;
    // Becomes 1 at the first problem and stays so, while the remaining measurements still run.
    int status = 0;

    std::printf("agent_load: %d requests a run, one connection each (Connection: close), on 127.0.0.1;\n"
                "each figure is the run of median rate out of %d (the servers take turns); \"failed\" counts\n"
                "every run. Client and servers share this machine's %u cores.\n"
                "aims: the agent server at least %.0f%% of nginx's rate and at most %.1f times its CPU a\n"
                "request; %d held prompts under %.0f MiB extra.\n",
                options.requests, options.repeat, std::thread::hardware_concurrency(), kAimRateShare * 100,
                kAimCpuShare, options.held, kAimHeldMiB);
    // The runs take minutes, so the heading is pushed out first even when the output is a file.
    std::fflush(stdout);

    std::optional<AgentServerProcess> server;
    std::optional<Nginx> nginx;
    std::vector<Target> targets;
    if (options.quillmere) {
        server = startAgentServer(scratch / "home");
        if (server)
            targets.push_back({"quillmere", server->port, server->token, server->pid});
        else
            status = 1;
    }
    if (nginxProgram) {
        nginx = startNginx(*nginxProgram, scratch / "nginx");
        if (nginx)
            targets.push_back({"nginx", nginx->port, "unused", nginx->pid});
        else
            status = 1;
    }

    // Read before the warm-up, as the server stands with no requests handled.
    const long started = server ? residentKiB(server->pid) : -1;
    const auto results = runAll(targets, options);
    TargetResult oursResult;
    TargetResult theirsResult;
    // Picks the result to fill by name. A server that was left out or did not start leaves its
    // result empty, which the size comparison further down uses.
    for (size_t t = 0; t < targets.size(); ++t)
        (targets[t].name == "quillmere" ? oursResult : theirsResult) = results[t];
    const std::vector<RunResult>& ours = oursResult.runs;
    const std::vector<RunResult>& theirs = theirsResult.runs;
    for (const auto& r : ours)
        status = r.failed > 0 ? 1 : status;
    for (const auto& r : theirs)
        status = r.failed > 0 ? 1 : status;

    if (nginx) {
        // The CPU times were taken inside runAll(), so nginx can be stopped now and does not run
        // during the memory measurement.
        printResults(nginx->version + " (worker_processes 1, access_log off, return 200)", theirsResult);
        // With "daemon off" the started process is the master; SIGQUIT shuts it down gracefully.
        stopChild(nginx->pid, SIGQUIT);
    }
    if (server) {
        printResults("quillmere AgentServer (own process, own server thread)", oursResult);
        std::printf("  RSS %.1f MiB at start, %.1f MiB after the runs\n", mib(started), mib(residentKiB(server->pid)));
    }
    // Needs both servers. The loads are in the same order on both sides, so equal indexes mean the
    // same path and number of clients.
    if (!ours.empty() && ours.size() == theirs.size()) {
        std::printf("\nratio quillmere/nginx (aim at least %.2f)\n", kAimRateShare);
        for (size_t i = 0; i < ours.size(); ++i) {
            const double ratio = theirs[i].rate() > 0 ? ours[i].rate() / theirs[i].rate() : 0;
            std::printf("  %-8s %3d clients: %.2f  %s\n", ours[i].path.c_str(), ours[i].clients, ratio,
                        met(ratio >= kAimRateShare));
        }
        // Either side may be 0 for unknown, in which case no CPU ratio is printed.
        const double ourCpu = cpuPerRequest(oursResult);
        const double theirCpu = cpuPerRequest(theirsResult);
        if (ourCpu > 0 && theirCpu > 0)
            std::printf("  server CPU a request: %.0f us against %.0f us, %.2f (aim at most %.1f)  %s\n", ourCpu,
                        theirCpu, ourCpu / theirCpu, kAimCpuShare, met(ourCpu / theirCpu <= kAimCpuShare));
    }
    std::fflush(stdout);

    // Last of the measurements, so the "before" figure already includes what the server allocated
    // under load, and the growth is that of the prompts.
    if (server && options.held > 0) {
        const HeldResult held = holdPrompts(*server, options.held);
        const double growth = mib(held.held - held.before);
        std::printf("\nheld /permission prompts: %d opened, %s held by the store, %d answered early\n"
                    "  RSS %.1f MiB before, %.1f MiB while held, %.1f MiB after closing (%s)\n"
                    "  growth %.1f MiB, %.1f KiB a prompt; aim under %.0f MiB: %s\n",
                    held.opened, held.allPending ? "all" : "NOT all", held.answeredEarly, mib(held.before),
                    mib(held.held), mib(held.closed),
                    held.allExpired ? "every prompt expired" : "NOT every prompt expired", growth,
                    held.opened > 0 ? static_cast<double>(held.held - held.before) / held.opened : 0.0, kAimHeldMiB,
                    met(growth < kAimHeldMiB && held.opened == options.held));
        // The exit status follows whether the prompts were opened, held and left unanswered.
        // Missing the memory aim or a late expiry is printed but does not change it.
        if (held.opened != options.held || !held.allPending || held.answeredEarly > 0)
            status = 1;
    }
    if (server) {
        // The server is stopped before the read end is closed, so it does not write into a broken
        // pipe while shutting down.
        stopChild(server->pid, SIGTERM);
        ::close(server->reportFd);
    }

    // Both servers have ended by now and no longer write here. A folder that cannot be removed
    // does not alter the result.
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return status;
}
