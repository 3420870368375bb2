/*
 * Runs a command-line tool in a child process, once to list devices and once for each file to
 * send, and turns its exit status and output into a callback. targets() and send() first check
 * that the tool can be found, then go through run(), which owns the process and its time-out.
 * sendNext() chains the runs, so files go one after another and the first failure ends the chain.
 * Answers known without a run are queued by later().
 */
#include "Platform/KdeConnectShare.h"

#include "Platform/Clock.h"
#include "Platform/Log.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace Platform {

KdeConnectShare::KdeConnectShare(Clock& clock, QString program, QObject* parent)
    : DeviceShare(parent), m_clock(clock), m_program(std::move(program))
{
}

QString KdeConnectShare::executable() const
{
    // A slash marks a path, tested where it points; a bare name such as "tool" is searched in
    // $PATH. Both ways give an empty string when nothing can be run.
    if (m_program.contains(QLatin1Char('/'))) {
        const QFileInfo file(m_program);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(m_program);
}

bool KdeConnectShare::isAvailable() const
{
    return !executable().isEmpty();
}

QList<DeviceShare::Target> KdeConnectShare::parseTargets(const QByteArray& output)
{
    QList<Target> targets;
    for (const QByteArray& raw : output.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Output that ends in a line break splits into a last empty piece, which must not become a
        // device.
        if (line.isEmpty())
            continue;
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        Target target;
        // Only the first space divides: "ab12 My Phone" gives the id "ab12" and the name "My
        // Phone". A line without a space serves as both.
        target.id = space < 0 ? line : line.left(space);
        target.name = space < 0 ? line : line.mid(space + 1).trimmed();
        targets << target;
    }
    return targets;
}

void KdeConnectShare::later(QObject* context, std::function<void()> fn)
{
    // Queued, so the callback runs from the event loop and not inside the caller's own call. Qt
    // drops it if the receiver is destroyed first, so callers of later() need no guard of their
    // own.
    QMetaObject::invokeMethod(context ? context : this, std::move(fn), Qt::QueuedConnection);
}

void KdeConnectShare::sayUnavailable()
{
    if (m_saidUnavailable)
        return;
    m_saidUnavailable = true;
    Log::info(QStringLiteral("Cannot send files to devices because KDE Connect (%1) is not installed").arg(m_program));
}

void KdeConnectShare::targets(QObject* context, TargetsDone done)
{
    if (!context || !done)
        return;
    if (!isAvailable()) {
        sayUnavailable();
        later(context, [done] { done({}); });
        return;
    }
    // The process belongs to this object, not to `context`, so it can outlast the context and the
    // answer has to check.
    QPointer<QObject> guard(context);
    run({QStringLiteral("--list-available"), QStringLiteral("--id-name-only")}, [guard, done](const Result& result) {
        if (!guard)
            return;
        if (!result.finished || result.exitCode != 0) {
            Log::info(QStringLiteral("Cannot list the devices to send to because kdeconnect-cli failed: ")
                      + result.error);
            // The caller gets the same empty list as when no device is reachable; the reason goes
            // only to the log.
            done({});
            return;
        }
        done(parseTargets(result.out));
    });
}

void KdeConnectShare::send(const QList<QUrl>& files, const QString& targetId, QObject* context, SendDone done)
{
    if (!context || !done)
        return;
    if (!isAvailable()) {
        sayUnavailable();
        later(context, [done] { done(Outcome::Unavailable, {}); });
        return;
    }
    if (targetId.isEmpty()) {
        later(context, [done] { done(Outcome::NoTarget, {}); });
        return;
    }
    // Every file is checked before the first is sent, so one folder or remote URL in the list
    // means that nothing goes out.
    QStringList paths;
    for (const QUrl& url : files) {
        const QFileInfo file(url.toLocalFile());
        if (!url.isLocalFile() || !file.isFile()) {
            const QString detail =
                QStringLiteral("%1 is not a file on this computer").arg(url.toDisplayString(QUrl::PreferLocalFile));
            Log::info(QStringLiteral("Cannot send to a device because ") + Log::escaped(detail));
            later(context, [done, detail] { done(Outcome::Failed, detail); });
            return;
        }
        paths << file.absoluteFilePath();
    }
    // An empty list counts as sent, and must not reach sendNext(), which takes the first path
    // unconditionally.
    if (paths.isEmpty()) {
        later(context, [done] { done(Outcome::Sent, {}); });
        return;
    }
    sendNext(paths, targetId, context, std::move(done));
}

// `paths` is a copy that shrinks by one each round: for a, b, c the first run shares a and its
// callback holds b, c; after c the list is empty and the answer is Sent. Files sent before a
// failure stay sent.
void KdeConnectShare::sendNext(QStringList paths, QString targetId, QObject* context, SendDone done)
{
    const QString path = paths.takeFirst();
    QPointer<QObject> guard(context);
    run({QStringLiteral("--share"), path, QStringLiteral("-d"), targetId},
        [this, paths, targetId, guard, done, path](const Result& result) {
            // A context that has gone also ends the chain: the remaining files are not sent.
            if (!guard)
                return;
            if (!result.finished || result.exitCode != 0) {
                Log::info(QStringLiteral("Cannot send %1 to the device because kdeconnect-cli failed: %2")
                              .arg(path, result.error));
                done(Outcome::Failed, result.error);
                return;
            }
            if (paths.isEmpty())
                done(Outcome::Sent, {});
            else
                sendNext(paths, targetId, guard, done);
        });
}

void KdeConnectShare::run(const QStringList& arguments, std::function<void(const Result&)> done)
{
    auto* process = new QProcess(this);
    process->setProgram(executable());
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    // One answer per run, whichever of finishing, failing to start or the time-out comes first.
    auto answered = std::make_shared<bool>(false);
    // This lambda is copied into the timer and both connections, so the flag sits behind a shared
    // pointer for all copies to see the same one.
    auto answer = [process, answered, done](Result result) {
        if (*answered)
            return;
        *answered = true;
        // Disconnecting comes first so that the exit caused by kill() is not handled as a second
        // result. Deletion is deferred because this can run inside one of the process's own
        // signals.
        process->disconnect();
        process->deleteLater();
        done(result);
    };
    TimerHandle timeout = m_clock.after(kTimeout, process, [process, answer] {
        process->kill();
        answer({false, -1, {}, QStringLiteral("no answer within %1 s").arg(kTimeout)});
    });
    connect(process, &QProcess::finished, process,
            [process, answer, timeout](int exitCode, QProcess::ExitStatus status) mutable {
                timeout.cancel();
                Result result;
                result.finished = status == QProcess::NormalExit;
                result.exitCode = exitCode;
                result.out = process->readAllStandardOutput();
                const QString err = QString::fromUtf8(process->readAllStandardError()).trimmed();
                // The error is one line fit for a message: the first line of the error output, or
                // "exit code 1" when the tool failed silently with 1.
                if (!result.finished)
                    result.error = QStringLiteral("it crashed");
                else if (exitCode != 0)
                    result.error = err.isEmpty() ? QStringLiteral("exit code %1").arg(exitCode)
                                                 : err.section(QLatin1Char('\n'), 0, 0);
                answer(result);
            });
    connect(process, &QProcess::errorOccurred, process,
            [process, answer, timeout](QProcess::ProcessError error) mutable {
                // A crash is also reported here, but finished() follows it and gives the answer.
                // After a failed start no finished() comes, so this is the only place to answer.
                if (error != QProcess::FailedToStart)
                    return;
                timeout.cancel();
                answer({false, -1, {}, process->errorString()});
            });
    // Started last, because a start can fail at once and the handlers must already be connected.
    process->start();
}

} // namespace Platform
