#pragma once

#include "Settings/ControlCenterTab.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class AppTargets;
class Prefs;
class QQuickView;
class SettingsWindow;
class Updates;

namespace Platform {
class StatusItem;
class WindowManager;
} // namespace Platform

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

    /// Makes the status item that setupStatusItem shows; by default the session's own
    /// (Platform::SystemStatusItem). Tests hand in a plain Platform::StatusItem.
    void setStatusItemFactory(std::function<std::unique_ptr<Platform::StatusItem>()> factory);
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

    // The menu rows' ids.
    static constexpr const char* kHideRow = "hide";

    bool isPlayground() const { return m_isPlayground; }
    Platform::StatusItem* statusItem() const { return m_statusItem.get(); }
    QQuickView* controlCenter() const;

private:
    void menuWillOpen();
    void runRow(const QString& id);

    AppTargets& m_targets;
    Prefs& m_prefs;
    const Platform::WindowManager& m_windowManager;
    SettingsWindow& m_settings;
    Updates& m_updates;
    std::function<std::unique_ptr<Platform::StatusItem>()> m_statusItemFactory;
    std::unique_ptr<Platform::StatusItem> m_statusItem;
    bool m_isPlayground = false;
    // The hidden look the icon was last drawn for, -1 before the first.
    int m_iconHidden = -1;
};
