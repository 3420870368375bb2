#pragma once

#include <QObject>
#include <QString>

/// The software-update switches of the settings window and the menu's update check.
/// Linux programs are updated by the system's package manager, so there is no updater to
/// start: the switches stay off and nothing is ever checked.
class Updates final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks NOTIFY
                   automaticallyChecksChanged)
    Q_PROPERTY(bool automaticallyDownloads READ automaticallyDownloads WRITE setAutomaticallyDownloads NOTIFY
                   automaticallyDownloadsChanged)
    Q_PROPERTY(bool autoInstall READ autoInstall NOTIFY autoInstallChanged)
    Q_PROPERTY(QString lastChecked READ lastChecked CONSTANT)

public:
    explicit Updates(QObject* parent = nullptr) : QObject(parent) { }

    /// Called once at launch; there is no updater to start.
    void start();
    /// The menu's "Check for Updates…"; logs that the package manager does this.
    void checkForUpdates();

    bool automaticallyChecks() const { return m_automaticallyChecks; }
    void setAutomaticallyChecks(bool on);
    bool automaticallyDownloads() const { return m_automaticallyDownloads; }
    void setAutomaticallyDownloads(bool on);
    bool autoInstall() const { return m_automaticallyChecks && m_automaticallyDownloads; }
    QString lastChecked() const;

signals:
    void automaticallyChecksChanged();
    void automaticallyDownloadsChanged();
    void autoInstallChanged();

private:
    bool m_automaticallyChecks = false;
    bool m_automaticallyDownloads = false;
};
