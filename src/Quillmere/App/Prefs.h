#pragma once

#include "App/DisplayStyle.h"
#include "App/NotchPage.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Platform {
class UserDefaults;
}

/// Every user setting of the application. Each property is stored in the user defaults under
/// its own name and written there on every change; setters store and notify only when the
/// value changes, and validate nothing (ranges are the business of the controls and readers).
/// GUI thread only.
class Prefs final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(double hoverDelay READ hoverDelay WRITE setHoverDelay NOTIFY hoverDelayChanged)
    Q_PROPERTY(bool showOnAllDisplays READ showOnAllDisplays WRITE setShowOnAllDisplays NOTIFY showOnAllDisplaysChanged)
    // QML sees the raw string ("auto", "notch", "pill"); C++ uses the typed accessors.
    Q_PROPERTY(QString forcedStyle READ forcedStyleName WRITE setForcedStyleName NOTIFY forcedStyleChanged)
    Q_PROPERTY(bool snapEnabled READ snapEnabled WRITE setSnapEnabled NOTIFY snapEnabledChanged)
    Q_PROPERTY(double windowGap READ windowGap WRITE setWindowGap NOTIFY windowGapChanged)
    Q_PROPERTY(bool quickSearchEnabled READ quickSearchEnabled WRITE setQuickSearchEnabled NOTIFY quickSearchEnabledChanged)
    Q_PROPERTY(bool agentAutoOpen READ agentAutoOpen WRITE setAgentAutoOpen NOTIFY agentAutoOpenChanged)
    Q_PROPERTY(int agentPort READ agentPort WRITE setAgentPort NOTIFY agentPortChanged)
    Q_PROPERTY(QStringList pages READ pageNames WRITE setPageNames NOTIFY pagesChanged)
    Q_PROPERTY(bool notchHidden READ notchHidden WRITE setNotchHidden NOTIFY notchHiddenChanged)
    Q_PROPERTY(bool alertUnlock READ alertUnlock WRITE setAlertUnlock NOTIFY alertUnlockChanged)
    Q_PROPERTY(bool alertBattery READ alertBattery WRITE setAlertBattery NOTIFY alertBatteryChanged)
    Q_PROPERTY(bool alertBluetooth READ alertBluetooth WRITE setAlertBluetooth NOTIFY alertBluetoothChanged)
    Q_PROPERTY(bool alertCharging READ alertCharging WRITE setAlertCharging NOTIFY alertChargingChanged)
    Q_PROPERTY(bool alertCapsLock READ alertCapsLock WRITE setAlertCapsLock NOTIFY alertCapsLockChanged)
    Q_PROPERTY(bool audioReactive READ audioReactive WRITE setAudioReactive NOTIFY audioReactiveChanged)
    Q_PROPERTY(bool musicGlow READ musicGlow WRITE setMusicGlow NOTIFY musicGlowChanged)
    Q_PROPERTY(bool musicTint READ musicTint WRITE setMusicTint NOTIFY musicTintChanged)
    Q_PROPERTY(bool alertNetwork READ alertNetwork WRITE setAlertNetwork NOTIFY alertNetworkChanged)
    Q_PROPERTY(bool alertLowPower READ alertLowPower WRITE setAlertLowPower NOTIFY alertLowPowerChanged)
    Q_PROPERTY(bool alertDisplay READ alertDisplay WRITE setAlertDisplay NOTIFY alertDisplayChanged)
    Q_PROPERTY(bool alertFullCharge READ alertFullCharge WRITE setAlertFullCharge NOTIFY alertFullChargeChanged)
    Q_PROPERTY(bool hudVolume READ hudVolume WRITE setHudVolume NOTIFY hudVolumeChanged)
    Q_PROPERTY(bool hudBrightness READ hudBrightness WRITE setHudBrightness NOTIFY hudBrightnessChanged)
    Q_PROPERTY(QString hudStyle READ hudStyle WRITE setHudStyle NOTIFY hudStyleChanged)
    Q_PROPERTY(bool alertSilent READ alertSilent WRITE setAlertSilent NOTIFY alertSilentChanged)
    Q_PROPERTY(bool alertCapture READ alertCapture WRITE setAlertCapture NOTIFY alertCaptureChanged)
    Q_PROPERTY(bool haptics READ haptics WRITE setHaptics NOTIFY hapticsChanged)
    Q_PROPERTY(double swipeDistance READ swipeDistance WRITE setSwipeDistance NOTIFY swipeDistanceChanged)
    Q_PROPERTY(double swipeHold READ swipeHold WRITE setSwipeHold NOTIFY swipeHoldChanged)
    Q_PROPERTY(bool reverseSwipe READ reverseSwipe WRITE setReverseSwipe NOTIFY reverseSwipeChanged)
    Q_PROPERTY(double motionSpeed READ motionSpeed WRITE setMotionSpeed NOTIFY motionSpeedChanged)
    Q_PROPERTY(double motionBounce READ motionBounce WRITE setMotionBounce NOTIFY motionBounceChanged)
    Q_PROPERTY(bool showNotchArea READ showNotchArea WRITE setShowNotchArea NOTIFY showNotchAreaChanged)
    Q_PROPERTY(bool voiceSpeaks READ voiceSpeaks WRITE setVoiceSpeaks NOTIFY voiceSpeaksChanged)
    Q_PROPERTY(bool liveMusic READ liveMusic WRITE setLiveMusic NOTIFY liveMusicChanged)
    Q_PROPERTY(bool liveTimer READ liveTimer WRITE setLiveTimer NOTIFY liveTimerChanged)
    Q_PROPERTY(bool liveAgents READ liveAgents WRITE setLiveAgents NOTIFY liveAgentsChanged)
    Q_PROPERTY(bool liveCalendar READ liveCalendar WRITE setLiveCalendar NOTIFY liveCalendarChanged)
    Q_PROPERTY(QString searchModel READ searchModel WRITE setSearchModel NOTIFY searchModelChanged)

public:
    /// The application's preferences on UserDefaults::standard(), made on first use.
    static Prefs& shared();
    /// The QML singleton: the shared instance, owned by C++.
    static Prefs* create(QQmlEngine*, QJSEngine*);

    /// Registers the defaults, applies the launch-time clean-ups, reads every value and
    /// copies the motion factors into MotionTuning. Tests build one on a temporary store.
    explicit Prefs(Platform::UserDefaults& defaults, QObject* parent = nullptr);

    /// The values registered with the user defaults: the ones that apply when nothing is stored.
    static QVariantMap registeredDefaults();
    /// Model names that are no longer offered; a stored one reads as "auto".
    static const QStringList& retiredSearchModels();

    /// Seconds the pointer rests on the closed notch before it opens.
    double hoverDelay() const { return m_hoverDelay; }
    /// A notch surface on every screen instead of only the main one.
    bool showOnAllDisplays() const { return m_showOnAllDisplays; }
    /// Notch, pill, or per screen; stored as its raw string.
    DisplayStyles::DisplayStyle forcedStyle() const { return m_forcedStyle; }
    QString forcedStyleName() const { return DisplayStyles::toString(m_forcedStyle); }
    /// A name that is no style reads as "auto", as a stored one does.
    void setForcedStyleName(const QString& raw);
    bool snapEnabled() const { return m_snapEnabled; }
    /// Points around snapped and preset windows.
    double windowGap() const { return m_windowGap; }
    bool quickSearchEnabled() const { return m_quickSearchEnabled; }
    bool agentAutoOpen() const { return m_agentAutoOpen; }
    /// Loopback port of the agent hook server; read once when the server starts.
    int agentPort() const { return m_agentPort; }
    /// The enabled pages, in display order.
    QList<NotchPage> pages() const { return m_pages; }
    /// The same list as raw strings, for QML.
    QStringList pageNames() const;
    /// Hides every notch surface.
    bool notchHidden() const { return m_notchHidden; }
    bool alertUnlock() const { return m_alertUnlock; }
    bool alertBattery() const { return m_alertBattery; }
    bool alertBluetooth() const { return m_alertBluetooth; }
    bool alertCharging() const { return m_alertCharging; }
    bool alertCapsLock() const { return m_alertCapsLock; }
    bool audioReactive() const { return m_audioReactive; }
    bool musicGlow() const { return m_musicGlow; }
    bool musicTint() const { return m_musicTint; }
    bool alertNetwork() const { return m_alertNetwork; }
    bool alertLowPower() const { return m_alertLowPower; }
    bool alertDisplay() const { return m_alertDisplay; }
    bool alertFullCharge() const { return m_alertFullCharge; }
    bool hudVolume() const { return m_hudVolume; }
    bool hudBrightness() const { return m_hudBrightness; }
    /// "compact", or "panel" for a wide level panel under the notch.
    QString hudStyle() const { return m_hudStyle; }
    bool alertSilent() const { return m_alertSilent; }
    bool alertCapture() const { return m_alertCapture; }
    bool haptics() const { return m_haptics; }
    /// Points of two-finger travel for one page step.
    double swipeDistance() const { return m_swipeDistance; }
    /// Seconds after a page step during which further swiping is ignored.
    double swipeHold() const { return m_swipeHold; }
    bool reverseSwipe() const { return m_reverseSwipe; }
    /// Global animation factors; writing them also sets MotionTuning.
    double motionSpeed() const { return m_motionSpeed; }
    double motionBounce() const { return m_motionBounce; }
    /// Outline the camera cut-out over the surface.
    bool showNotchArea() const { return m_showNotchArea; }
    bool voiceSpeaks() const { return m_voiceSpeaks; }
    bool liveMusic() const { return m_liveMusic; }
    bool liveTimer() const { return m_liveTimer; }
    bool liveAgents() const { return m_liveAgents; }
    bool liveCalendar() const { return m_liveCalendar; }
    /// "auto" (or empty) to choose automatically, else a model name typed by the user.
    QString searchModel() const { return m_searchModel; }

    void setHoverDelay(double value);
    void setShowOnAllDisplays(bool value);
    void setForcedStyle(DisplayStyles::DisplayStyle value);
    void setSnapEnabled(bool value);
    void setWindowGap(double value);
    void setQuickSearchEnabled(bool value);
    void setAgentAutoOpen(bool value);
    void setAgentPort(int value);
    void setPages(const QList<NotchPage>& value);
    /// Texts that name no page are dropped.
    void setPageNames(const QStringList& value);
    void setNotchHidden(bool value);
    void setAlertUnlock(bool value);
    void setAlertBattery(bool value);
    void setAlertBluetooth(bool value);
    void setAlertCharging(bool value);
    void setAlertCapsLock(bool value);
    void setAudioReactive(bool value);
    void setMusicGlow(bool value);
    void setMusicTint(bool value);
    void setAlertNetwork(bool value);
    void setAlertLowPower(bool value);
    void setAlertDisplay(bool value);
    void setAlertFullCharge(bool value);
    void setHudVolume(bool value);
    void setHudBrightness(bool value);
    void setHudStyle(const QString& value);
    void setAlertSilent(bool value);
    void setAlertCapture(bool value);
    void setHaptics(bool value);
    void setSwipeDistance(double value);
    void setSwipeHold(double value);
    void setReverseSwipe(bool value);
    void setMotionSpeed(double value);
    void setMotionBounce(double value);
    void setShowNotchArea(bool value);
    void setVoiceSpeaks(bool value);
    void setLiveMusic(bool value);
    void setLiveTimer(bool value);
    void setLiveAgents(bool value);
    void setLiveCalendar(bool value);
    void setSearchModel(const QString& value);

signals:
    void hoverDelayChanged();
    void showOnAllDisplaysChanged();
    void forcedStyleChanged();
    void snapEnabledChanged();
    void windowGapChanged();
    void quickSearchEnabledChanged();
    void agentAutoOpenChanged();
    void agentPortChanged();
    void pagesChanged();
    void notchHiddenChanged();
    void alertUnlockChanged();
    void alertBatteryChanged();
    void alertBluetoothChanged();
    void alertChargingChanged();
    void alertCapsLockChanged();
    void audioReactiveChanged();
    void musicGlowChanged();
    void musicTintChanged();
    void alertNetworkChanged();
    void alertLowPowerChanged();
    void alertDisplayChanged();
    void alertFullChargeChanged();
    void hudVolumeChanged();
    void hudBrightnessChanged();
    void hudStyleChanged();
    void alertSilentChanged();
    void alertCaptureChanged();
    void hapticsChanged();
    void swipeDistanceChanged();
    void swipeHoldChanged();
    void reverseSwipeChanged();
    void motionSpeedChanged();
    void motionBounceChanged();
    void showNotchAreaChanged();
    void voiceSpeaksChanged();
    void liveMusicChanged();
    void liveTimerChanged();
    void liveAgentsChanged();
    void liveCalendarChanged();
    void searchModelChanged();

private:
    template <typename T>
    bool update(T& field, const T& value, const char* key);
    void readPages();

    Platform::UserDefaults& m_defaults;
    double m_hoverDelay = 0.25;
    bool m_showOnAllDisplays = true;
    DisplayStyles::DisplayStyle m_forcedStyle = DisplayStyle::auto_;
    bool m_snapEnabled = true;
    double m_windowGap = 8.0;
    bool m_quickSearchEnabled = true;
    bool m_agentAutoOpen = true;
    int m_agentPort = 47821;
    QList<NotchPage> m_pages;
    bool m_notchHidden = false;
    bool m_alertUnlock = true;
    bool m_alertBattery = true;
    bool m_alertBluetooth = true;
    bool m_alertCharging = true;
    bool m_alertCapsLock = true;
    bool m_audioReactive = true;
    bool m_musicGlow = true;
    bool m_musicTint = true;
    bool m_alertNetwork = true;
    bool m_alertLowPower = true;
    bool m_alertDisplay = true;
    bool m_alertFullCharge = true;
    bool m_hudVolume = true;
    bool m_hudBrightness = true;
    QString m_hudStyle = QStringLiteral("compact");
    bool m_alertSilent = true;
    bool m_alertCapture = true;
    bool m_haptics = true;
    double m_swipeDistance = 110.0;
    double m_swipeHold = 0.22;
    bool m_reverseSwipe = false;
    double m_motionSpeed = 1.0;
    double m_motionBounce = 0.5;
    bool m_showNotchArea = false;
    bool m_voiceSpeaks = true;
    bool m_liveMusic = true;
    bool m_liveTimer = true;
    bool m_liveAgents = true;
    bool m_liveCalendar = true;
    QString m_searchModel = QStringLiteral("auto");
};
