#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class NotchManager;
class Updates;
class WindowService;
class QQmlEngine;
class QJSEngine;

namespace Platform {
class Clock;
}

/// What the general, permissions and agents tabs do beyond binding a preference: the update
/// switch, the sample notices, the accessibility re-check and the hook installer with its
/// outcome text. The tabs keep their own view-local state; this object keeps none of theirs.
/// The Shell makes one; QML reaches it as the singleton SettingsActions. GUI thread only.
class SettingsActions final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool autoInstall READ autoInstall WRITE setAutoInstall NOTIFY updatesChanged)
    Q_PROPERTY(QString updatesCaption READ updatesCaption NOTIFY updatesChanged)

public:
    /// `hookScript`: the hook executable the installer copies (empty: the one beside the program).
    SettingsActions(Updates& updates, const Platform::Clock& clock, QString hookScript = {}, QObject* parent = nullptr);
    static SettingsActions* create(QQmlEngine* engine, QJSEngine*);

    /// The surface that shows the sample notices, once the launch has made it.
    void setNotchManager(NotchManager* manager);
    /// The window list whose trust the permissions tab re-reads, once the launch has made it.
    void setWindowService(WindowService* windows);

    /// On when updates are both checked and downloaded automatically.
    bool autoInstall() const;
    /// On turns checking on first, then downloading; off turns only downloading off.
    void setAutoInstall(bool on);
    QString updatesCaption() const;
    Q_INVOKABLE void checkForUpdates();

    /// Shows one sample notice in the closed notch, whatever the notice switches say:
    /// "unlock", "battery", "charging", "bluetooth" or "capsLock". False for another name or
    /// before the surface exists.
    Q_INVOKABLE bool flashSample(const QString& name);

    /// Re-reads whether other programs' windows may be moved (the permissions tab's tick).
    Q_INVOKABLE void recheckTrust();

    /// Whether the agent's settings file holds this program's hooks, read now.
    Q_INVOKABLE bool hooksInstalled() const;
    /// Runs "install" (also the tab's "Reinstall") or "remove" on the agent's settings file,
    /// synchronously; returns "Done." or the failure's text.
    Q_INVOKABLE QString runHooks(const QString& operation);

signals:
    void updatesChanged();

private:
    Updates& m_updates;
    const Platform::Clock& m_clock;
    QString m_hookScript;
    QPointer<NotchManager> m_notches;
    QPointer<WindowService> m_windows;
};
