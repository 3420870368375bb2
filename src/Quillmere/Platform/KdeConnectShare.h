#pragma once

#include "Platform/DeviceShare.h"

#include <QStringList>

#include <functional>

namespace Platform {

class Clock;

/// Send to Device through KDE Connect's command-line tool: `kdeconnect-cli
/// --list-available --id-name-only` lists the reachable paired devices, `kdeconnect-cli
/// --share PATH -d ID` sends one file. The tool is run without a shell, each path one
/// argument. Without the tool sending is unavailable.
class KdeConnectShare final : public DeviceShare {
    Q_OBJECT

public:
    /// A run of the tool that takes longer is stopped and counts as failed.
    static constexpr double kTimeout = 30;

    /// `program`: the tool, a name looked up in $PATH each time it is used, or a path.
    explicit KdeConnectShare(Clock& clock, QString program = QStringLiteral("kdeconnect-cli"),
                             QObject* parent = nullptr);

    bool isAvailable() const override;
    void targets(QObject* context, TargetsDone done) override;
    void send(const QList<QUrl>& files, const QString& targetId, QObject* context, SendDone done) override;

    /// The devices in the tool's `--list-available --id-name-only` output: one "ID NAME" a line.
    static QList<Target> parseTargets(const QByteArray& output);

private:
    struct Result {
        bool finished = false; ///< ran to its end (a crash, a time-out or a failed start is not)
        int exitCode = -1;
        QByteArray out;
        QString error;
    };
    QString executable() const;
    void run(const QStringList& arguments, std::function<void(const Result&)> done);
    void sendNext(QStringList paths, QString targetId, QObject* context, SendDone done);
    void later(QObject* context, std::function<void()> fn);
    void sayUnavailable();

    Clock& m_clock;
    QString m_program;
    bool m_saidUnavailable = false;
};

} // namespace Platform
