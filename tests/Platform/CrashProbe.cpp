// crash-probe MODE FOLDER VERSION: installs the crash handler, then crashes the way MODE says
// (segv, overflow, abort), so that a test can read the report it leaves in FOLDER.
#include "Platform/CrashHandler.h"

#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

// Under the sanitizers the crash must still reach our handler: the sanitizers' own handlers
// stay out of the way, and the faults below are left unchecked so they really fault.
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0";
}

// Opaque to the compiler, so the faults below really happen at run time.
int* volatile g_nowhere = nullptr;
volatile bool g_stop = false;

// Not static: exported functions keep their names in the backtrace.
[[gnu::noinline, gnu::no_sanitize("address", "undefined")]] void crashProbeWriteThroughNull()
{
    *g_nowhere = 1;
}

[[gnu::noinline, gnu::no_sanitize("address", "undefined")]] int crashProbeRecurse(int depth)
{
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (g_stop)
        return 0;
    return crashProbeRecurse(depth + 1) + pad[0];
}

[[gnu::noinline]] void crashProbeAbort()
{
    std::abort();
}

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    // No core files from a crash on purpose.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    if (!Platform::CrashHandler::install(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])))
        return 3;
    if (std::strcmp(argv[1], "segv") == 0)
        crashProbeWriteThroughNull();
    else if (std::strcmp(argv[1], "overflow") == 0)
        return crashProbeRecurse(0);
    else if (std::strcmp(argv[1], "abort") == 0)
        crashProbeAbort();
    return 0;
}
