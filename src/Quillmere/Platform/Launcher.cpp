/*
 * Passes the arguments on as a list, so none needs shell quoting.
 */
#include "Platform/Launcher.h"

#include <QProcess>

namespace Platform {

bool ProcessLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

} // namespace Platform
