// Writes the user's files under a file size limit (RLIMIT_FSIZE), as on a full disk: a
// write past the limit fails with EFBIG. The tests of what a failed write leaves run it.
//   file_write_probe LIMIT defaults PATH KEY TEXT   sets KEY to TEXT in the preferences at PATH
//   file_write_probe LIMIT uninstall                removes the hooks from $HOME/.claude/settings.json
// Exits 0 when the operation reported success, 1 when it reported a failure, 2 on misuse.
#include "Features/Agents/HookInstaller.h"
#include "Platform/Clock.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    const rlim_t limit = args.value(1).toULongLong(&ok);
    if (!ok || args.size() < 3)
        return 2;
    // Without this the process would be killed at the limit instead of seeing EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
        return 2;

    Platform::SystemClock clock;
    if (args.at(2) == QLatin1String("defaults") && args.size() == 6) {
        Platform::UserDefaults defaults(args.at(3), clock);
        defaults.setValue(args.at(4), args.at(5));
        return 0;
    }
    if (args.at(2) == QLatin1String("uninstall")) {
        try {
            HookInstaller::uninstall();
        } catch (const HookInstaller::Error&) {
            return 1;
        }
        return 0;
    }
    return 2;
}
