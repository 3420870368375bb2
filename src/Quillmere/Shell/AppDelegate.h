#pragma once

#include "Settings/ControlCenterTab.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class AppTargets;
class Prefs;
class QMenu;
class QQuickView;
class QSystemTrayIcon;
class SettingsWindow;
class Updates;

namespace Platform {
class WindowManager;
}

/// The application's own behaviour: the launch sequence, the status item and its menu,
/// the settings window and the URL commands. The Shell makes one and keeps it.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    /// `arguments` are the process's arguments (the program name first, as Qt gives them).
    /// `targets` is everything the launch and the commands start; `windowManager` answers
    /// whether other windows may be moved; the menu opens `settings` and asks `updates`.
    AppDelegate(AppTargets& targets, Prefs& prefs, const Platform::WindowManager& windowManager,
                SettingsWindow& settings, Updates& updates, const QStringList& arguments, QObject* parent = nullptr);
    ~AppDelegate() override;

    /// Brings up every long-lived part of the program in its fixed order.
    void applicationDidFinishLaunching();
    /// Logs and runs each URL command in order.
    void open(const QStringList& urls);

    /// Builds the status item and its menu.
    void setupStatusItem();
    /// The hide item's title and the status icon's dimmed look follow Prefs::notchHidden.
    void syncHideItem();
    /// Selects `tab` and brings the settings window forward, creating it on first use.
    void showControlCenter(ControlCenterTab tab);

    // The menu's actions.
    void openNotch();
    void openSearch();
    void toggleHidden();
    void openSettings();
    void askByVoice();
    void openPlayground();
    void openFeedback();

    bool isPlayground() const { return m_isPlayground; }
    QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }
    QMenu* menu() const { return m_menu.get(); }
    QAction* hideItem() const { return m_hideItem; }
    QQuickView* controlCenter() const;

private:
    void menuWillOpen();

    AppTargets& m_targets;
    Prefs& m_prefs;
    const Platform::WindowManager& m_windowManager;
    SettingsWindow& m_settings;
    Updates& m_updates;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    bool m_isPlayground = false;
    QPointer<QAction> m_hideItem;
    std::unique_ptr<QMenu> m_menu;
};
