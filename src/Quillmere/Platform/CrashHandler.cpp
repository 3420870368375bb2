#include "Platform/CrashHandler.h"

#include "App/Log.h"
#include "Platform/Paths.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

namespace Platform::CrashHandler {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kPathMax = 4096;
constexpr int kMaxFrames = 128;

// Everything the handler needs is prepared here at install time: it may not allocate.
char g_folder[kPathMax];
std::size_t g_folderLength = 0;
char g_header[2 * kPathMax + 256];
std::size_t g_headerLength = 0;
// Large enough for the handler and the unwinder, also when the thread's own stack is used up.
alignas(16) char g_alternateStack[64 * 1024];
std::atomic<bool> g_writing{false};

// A fixed buffer that text is appended to without allocating; what does not fit is cut.
struct Text {
    char* data;
    std::size_t capacity;
    std::size_t length = 0;

    void add(const char* text, std::size_t n)
    {
        const std::size_t room = capacity - length;
        const std::size_t taken = n < room ? n : room;
        std::memcpy(data + length, text, taken);
        length += taken;
    }
    void add(const char* text) { add(text, std::strlen(text)); }
    void addNumber(unsigned long long value)
    {
        char digits[24];
        std::size_t n = 0;
        do {
            digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 && n < sizeof digits);
        add(digits + sizeof digits - n, n);
    }
};

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "unknown";
    }
}

// Where the program was when the signal struck, so the handler's own frames are left out.
void* interruptedAt(void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<void*>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return nullptr;
#endif
}

void writeAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Async-signal-safe calls only from here on.
void writeReport(int signal, void* context)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);

    char path[kPathMax + 64];
    Text name{path, sizeof path - 1};
    name.add(g_folder, g_folderLength);
    name.add("Quillmere-");
    name.addNumber(static_cast<unsigned long long>(now.tv_sec));
    name.add("-");
    name.addNumber(static_cast<unsigned long long>(::getpid()));
    name.add(".crash");
    path[name.length] = '\0';
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;

    writeAll(fd, g_header, g_headerLength);
    char buffer[256];
    Text lines{buffer, sizeof buffer};
    lines.add("signal: ");
    lines.addNumber(static_cast<unsigned long long>(signal));
    lines.add(" ");
    lines.add(signalName(signal));
    lines.add("\ntime: ");
    lines.addNumber(static_cast<unsigned long long>(now.tv_sec));
    lines.add("\npid: ");
    lines.addNumber(static_cast<unsigned long long>(::getpid()));
    lines.add("\nbacktrace:\n");
    writeAll(fd, buffer, lines.length);

    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    int first = 0;
    if (void* at = context ? interruptedAt(context) : nullptr) {
        for (int i = 0; i < count; ++i) {
            if (frames[i] == at) {
                first = i;
                break;
            }
        }
    }
    // Every frame but the interrupted one holds a return address, which after a call that
    // never returns (abort) already lies in the next function: name the call instead.
    for (int i = first + 1; i < count; ++i)
        frames[i] = static_cast<char*>(frames[i]) - 1;
    ::backtrace_symbols_fd(frames + first, count - first, fd);
    ::close(fd);
}

void onFatalSignal(int signal, siginfo_t*, void* context)
{
    const int savedErrno = errno;
    // Two threads that crash at once write one report.
    if (!g_writing.exchange(true))
        writeReport(signal, context);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    errno = savedErrno;
    // Delivered once the handler returns (the signal is blocked until then); a fault simply
    // happens again, now with the default action.
    ::raise(signal);
}

} // namespace

bool install(const QString& folder, const QString& version)
{
    const QString absolute = QDir(folder).absolutePath();
    const QByteArray encoded = QFile::encodeName(absolute) + '/';
    if (!Paths::ensureDir(absolute, 0700) || std::size_t(encoded.size()) >= kPathMax - 64) {
        Log::info(QStringLiteral("Cannot write crash reports because the folder %1 cannot be made").arg(absolute));
        return false;
    }
    std::memcpy(g_folder, encoded.constData(), std::size_t(encoded.size()));
    g_folderLength = std::size_t(encoded.size());

    char executable[kPathMax] = {};
    const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    Text header{g_header, sizeof g_header};
    header.add("Quillmere crash report\nversion: ");
    QByteArray printable = version.toUtf8();
    printable.replace('\n', ' ');
    header.add(printable.constData(), std::size_t(printable.size()));
    header.add("\nexecutable: ");
    if (length > 0)
        header.add(executable, std::size_t(length));
    header.add("\n");
    g_headerLength = header.length;

    // The unwinder is loaded, and allocates, on first use: never first inside the handler.
    void* warmUp[1];
    ::backtrace(warmUp, 1);

    stack_t current{};
    ::sigaltstack(nullptr, &current);
    if ((current.ss_flags & SS_DISABLE) || current.ss_size < sizeof g_alternateStack) {
        stack_t alternate{};
        alternate.ss_sp = g_alternateStack;
        alternate.ss_size = sizeof g_alternateStack;
        ::sigaltstack(&alternate, nullptr);
    }
    for (int signal : kSignals) {
        struct sigaction action {};
        action.sa_sigaction = onFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    return true;
}

} // namespace Platform::CrashHandler
