// quillmere-hook: forwards one hook event of the coding agent to Quillmere.
//
//   quillmere-hook event        POST stdin to /event
//   quillmere-hook permission   POST stdin to /permission and print the decision
//
// Whatever goes wrong (no server, no token, a refusal, a time-out, a port held by another
// user, a reply of the wrong shape), the hook prints nothing and exits 0, so the agent
// carries on as if no hook were installed.

#include "NotchCore/AgentPort.h"
#include "NotchCore/HookReply.h"
#include "NotchCore/JsonDepth.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The agent gives an event hook 5 s and a permission hook 600 s; the server holds a
// permission request for up to 540 s.
constexpr int kEventTimeoutMs = 4000;
constexpr int kPermissionTimeoutMs = 590 * 1000;
// A reply's status line and headers plus the longest body the helper prints.
constexpr size_t kMaxReplyBytes = NotchCore::kMaxHookReplyBytes + 8192;

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string trimmed(const std::string& text)
{
    const char* space = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

std::string home()
{
    return env("HOME");
}

// The port as the app reads it; a preferences file the app would set aside counts as none.
int configuredPort()
{
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/')
        config = home() + "/.config";
    const auto text = readFile(config + "/quillmere/defaults.json");
    if (!text || !NotchCore::jsonNestingWithin(*text))
        return NotchCore::kDefaultAgentPort;
    const auto prefs = nlohmann::json::parse(*text, nullptr, false);
    if (!prefs.is_object())
        return NotchCore::kDefaultAgentPort;
    const auto found = prefs.find("agentPort");
    return NotchCore::agentPortFrom(found == prefs.end() ? nlohmann::json() : *found);
}

// Whether every socket listening on `port` belongs to this user. Another user's process
// that took the port while Quillmere is not running must never see the token or the event.
bool portIsOurs(int port)
{
    std::vector<unsigned> owners;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        const auto text = readFile(table);
        if (!text)
            continue;
        const auto found = NotchCore::listenerUids(*text, port);
        owners.insert(owners.end(), found.begin(), found.end());
    }
    if (owners.empty())
        return false;
    const unsigned self = ::getuid();
    for (const unsigned owner : owners) {
        if (owner != self)
            return false;
    }
    return true;
}

long long remainingMs(const timespec& deadline)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (deadline.tv_sec - now.tv_sec) * 1000LL + (deadline.tv_nsec - now.tv_nsec) / 1000000LL;
}

bool waitFor(int fd, short events, const timespec& deadline)
{
    for (;;) {
        const long long left = remainingMs(deadline);
        if (left <= 0)
            return false;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Sends the request and returns the whole reply, or nothing when the exchange failed.
std::optional<std::string> exchange(int port, const std::string& request, int timeoutMs)
{
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += (timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Non-blocking, so that connecting counts against the deadline too.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return std::nullopt;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS && errno != EINTR)
            return std::nullopt;
        if (!waitFor(fd, POLLOUT, deadline))
            return std::nullopt;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return std::nullopt;
    }
    // Checked once connected: the listener that took this connection is still there.
    if (!portIsOurs(port))
        return std::nullopt;

    size_t sent = 0;
    while (sent < request.size()) {
        if (!waitFor(fd, POLLOUT, deadline))
            return std::nullopt;
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return std::nullopt;
        sent += static_cast<size_t>(n);
    }

    std::string reply;
    char chunk[16384];
    for (;;) {
        if (!waitFor(fd, POLLIN, deadline))
            return std::nullopt;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return reply;
        reply.append(chunk, static_cast<size_t>(n));
        if (reply.size() > kMaxReplyBytes)
            return std::nullopt;
    }
}

// The body of a 200 reply; nothing for any other reply.
std::optional<std::string> okBody(const std::string& reply)
{
    if (reply.rfind("HTTP/1.1 200 ", 0) != 0 && reply.rfind("HTTP/1.0 200 ", 0) != 0)
        return std::nullopt;
    const auto end = reply.find("\r\n\r\n");
    if (end == std::string::npos)
        return std::nullopt;
    std::string body = reply.substr(end + 4);
    std::istringstream headers(reply.substr(0, end));
    std::string line;
    while (std::getline(headers, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name != "content-length")
            continue;
        const std::string value = trimmed(line.substr(colon + 1));
        char* stop = nullptr;
        const unsigned long long length = std::strtoull(value.c_str(), &stop, 10);
        if (value.empty() || *stop != '\0' || length > body.size())
            return std::nullopt;
        body.resize(static_cast<size_t>(length));
    }
    return body;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 0;
    const std::string kind = argv[1];
    if (kind != "event" && kind != "permission")
        return 0;

    std::string body{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    const auto token = readFile(home() + "/.quillmere/token");
    if (!token)
        return 0;
    const std::string tokenText = trimmed(*token);
    if (tokenText.empty() || tokenText.find_first_of("\r\n") != std::string::npos)
        return 0;

    const int port = configuredPort();
    if (!NotchCore::agentPortUsable(port))
        return 0;
    std::string request = "POST /" + kind + " HTTP/1.1\r\n";
    request += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    request += "Content-Type: application/json\r\n";
    request += "x-quillmere-token: " + tokenText + "\r\n";
    const std::string host = trimmed(env("TERM_PROGRAM"));
    if (!host.empty() && host.find_first_of("\r\n") == std::string::npos)
        request += "x-quillmere-host: " + host + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "Connection: close\r\n\r\n";
    request += body;

    const auto reply = exchange(port, request, kind == "permission" ? kPermissionTimeoutMs : kEventTimeoutMs);
    if (!reply)
        return 0;
    if (const auto answer = okBody(*reply); answer && NotchCore::hookReplyAcceptable(kind, *answer)) {
        std::cout << *answer;
        std::cout.flush();
    }
    return 0;
}
