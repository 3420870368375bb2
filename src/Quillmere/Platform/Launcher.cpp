#include "Platform/Launcher.h"

#include <QProcess>

namespace Platform {

namespace {
Launcher* g_launcher = nullptr;
}

Launcher& Launcher::instance()
{
    static ProcessLauncher process;
    return g_launcher ? *g_launcher : process;
}

void Launcher::setInstance(Launcher* launcher)
{
    g_launcher = launcher;
}

bool ProcessLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

} // namespace Platform
