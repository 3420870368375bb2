#pragma once

#include "Dev/ControlCenterTab.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class AppTargets;
class QMenu;
class QQuickView;
class QSystemTrayIcon;

/// The application's own behaviour: the launch sequence, the status item and its menu,
/// the settings window and the URL commands. Made once by the entry and kept.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    /// `arguments` are the process's arguments (the program name first, as Qt gives them).
    AppDelegate(AppTargets& targets, const QStringList& arguments, QObject* parent = nullptr);
    ~AppDelegate() override;

    /// The running delegate; null until the launch has begun, and after it is gone.
    static AppDelegate* shared();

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
    QQuickView* controlCenter() const { return m_controlCenter.get(); }

private:
    void menuWillOpen();

    AppTargets& m_targets;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QQuickView> m_controlCenter;
    bool m_isPlayground = false;
    QPointer<QAction> m_hideItem;
    std::unique_ptr<QMenu> m_menu;
};
