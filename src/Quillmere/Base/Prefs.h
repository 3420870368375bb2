#pragma once

#include "Base/DisplayStyle.h"
#include "Base/NotchPage.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class MotionTuning;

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
    Q_PROPERTY(
        bool quickSearchEnabled READ quickSearchEnabled WRITE setQuickSearchEnabled NOTIFY quickSearchEnabledChanged)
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
    /// The QML singleton: the engine's Prefs (see Platform::QmlInstances).
    static Prefs* create(QQmlEngine* engine, QJSEngine*);

    /// Registers the defaults, applies the launch-time clean-ups, reads every value and
    /// copies the motion factors into `motion`, which it keeps in step from then on. The Shell
    /// makes one on the program's store; tests build one on a temporary store.
    Prefs(Platform::UserDefaults& defaults, MotionTuning& motion, QObject* parent = nullptr);

    /// The values registered with the user defaults: the ones that apply when nothing is stored.
    static QVariantMap registeredDefaults();
    /// The value a preference has when nothing is stored for it (the page list excepted: all
    /// pages); an invalid QVariant for a name that is no preference.
    static QVariant defaultValue(const QString& key);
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
    template <typename T> bool update(T& field, const T& value, const char* key);
    void readPages();
    bool readBool(const char* key) const;
    double readDouble(const char* key) const;
    QString readString(const char* key) const;

    Platform::UserDefaults& m_defaults;
    MotionTuning& m_motion;
    // Every member is read in the constructor; the defaults live in one table in Prefs.cpp.
    double m_hoverDelay = {};
    bool m_showOnAllDisplays = {};
    DisplayStyles::DisplayStyle m_forcedStyle = {};
    bool m_snapEnabled = {};
    double m_windowGap = {};
    bool m_quickSearchEnabled = {};
    bool m_agentAutoOpen = {};
    int m_agentPort = {};
    QList<NotchPage> m_pages;
    bool m_notchHidden = {};
    bool m_alertUnlock = {};
    bool m_alertBattery = {};
    bool m_alertBluetooth = {};
    bool m_alertCharging = {};
    bool m_alertCapsLock = {};
    bool m_audioReactive = {};
    bool m_musicGlow = {};
    bool m_musicTint = {};
    bool m_alertNetwork = {};
    bool m_alertLowPower = {};
    bool m_alertDisplay = {};
    bool m_alertFullCharge = {};
    bool m_hudVolume = {};
    bool m_hudBrightness = {};
    QString m_hudStyle;
    bool m_alertSilent = {};
    bool m_alertCapture = {};
    bool m_haptics = {};
    double m_swipeDistance = {};
    double m_swipeHold = {};
    bool m_reverseSwipe = {};
    double m_motionSpeed = {};
    double m_motionBounce = {};
    bool m_showNotchArea = {};
    bool m_voiceSpeaks = {};
    bool m_liveMusic = {};
    bool m_liveTimer = {};
    bool m_liveAgents = {};
    bool m_liveCalendar = {};
    QString m_searchModel;
};
