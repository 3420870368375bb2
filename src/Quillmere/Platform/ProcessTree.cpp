#include "Platform/ProcessTree.h"

#include <QFile>
#include <QFileInfo>

namespace Platform {

namespace {
// Programs that only ever run under an application: web engines' content, GPU and
// network processes. Their parent is the application a person started.
const QStringList kHelpers = {
    QStringLiteral("WebKitWebProcess"), QStringLiteral("WebKitGPUProcess"),
    QStringLiteral("WebKitNetworkProcess"), QStringLiteral("QtWebEngineProcess"),
};

constexpr int kMaxDepth = 64;
// The kernel keeps only this many characters of a program's short name.
constexpr int kShortName = 15;

bool isHelper(const QString& program)
{
    for (const QString& helper : kHelpers) {
        if (program == helper || (program.size() == kShortName && helper.startsWith(program)))
            return true;
    }
    return false;
}

// Both sides name their program the same way: by executable when both are readable.
bool sameProgram(const ProcessTree::Process& a, const ProcessTree::Process& b)
{
    if (!a.executable.isEmpty() && !b.executable.isEmpty())
        return a.executable == b.executable;
    return !a.name.isEmpty() && a.name == b.name;
}
} // namespace

ProcessTree::ProcessTree(QString root) : m_root(std::move(root)) {}

std::optional<ProcessTree::Process> ProcessTree::process(qint64 pid) const
{
    if (pid <= 0)
        return std::nullopt;
    const QString folder = m_root + QLatin1Char('/') + QString::number(pid);
    QFile stat(folder + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses, so it ends
    // at the last ")".
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    const QList<QByteArray> rest = line.mid(close + 1).simplified().split(' ');
    if (rest.size() < 2)
        return std::nullopt;
    bool ok = false;
    const qint64 parent = rest.at(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    Process result;
    result.pid = pid;
    result.parent = parent;
    result.name = QString::fromUtf8(line.mid(open + 1, close - open - 1));
    // Other users' programs cannot be read; a replaced program is marked " (deleted)".
    QString executable = QFileInfo(folder + QStringLiteral("/exe")).symLinkTarget();
    if (executable.endsWith(QLatin1String(" (deleted)")))
        executable.chop(10);
    result.executable = executable;
    return result;
}

std::optional<ProcessTree::Process> ProcessTree::application(qint64 pid) const
{
    std::optional<Process> current = process(pid);
    if (!current)
        return std::nullopt;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        if (current->parent < 2 || current->parent == current->pid)
            break;
        const std::optional<Process> parent = process(current->parent);
        if (!parent)
            break;
        if (!sameProgram(*current, *parent) && !isHelper(programName(*current)))
            break;
        current = parent;
    }
    return current;
}

QString ProcessTree::programName(const Process& process)
{
    if (!process.executable.isEmpty())
        return QFileInfo(process.executable).fileName();
    return process.name;
}

} // namespace Platform
