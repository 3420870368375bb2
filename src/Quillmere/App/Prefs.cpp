/*
 * Keeps the user's settings as plain members and mirrors them to a UserDefaults store. The
 * constructor registers fallback values, reads the settings, merges newly added pages into the
 * page list and hands the motion factors to MotionTuning. From then on data flows the other way: a
 * setter compares the new value with the member and, on a change, updates the member, writes the
 * store and emits the signal, in that order. The setters share update() for this, except those for
 * style and pages, which are stored as names and do the same steps by hand.
 */
#include "App/Prefs.h"

#include "App/MotionTuning.h"
#include "Platform/UserDefaults.h"

#include <QQmlEngine>
#include <QSet>

namespace {
// These two keys work as a pair: the first holds the enabled pages in order, the second the pages
// that existed at the last start, which is how readPages() tells a new page from one the user
// switched off.
const QString kPages = QStringLiteral("pages");
const QString kKnownPages = QStringLiteral("knownPages");

// Asks whether the key has a number instead of testing the value, so a 0 is passed on and not
// mistaken for a missing setting.
double numberOr(const Platform::UserDefaults& d, const QString& key, double fallback)
{
    return d.hasNumber(key) ? d.doubleValue(key) : fallback;
}

// A missing name and a retired one both read as "auto"; another name passes through unchanged. For
// example, a stored "gemini-2.0-flash" gives "auto" while the store still holds the old name.
QString readSearchModel(const Platform::UserDefaults& d)
{
    // The stored name stays until the user picks another model; only the reading changes.
    const QString stored = d.stringValue(QStringLiteral("searchModel")).value_or(QStringLiteral("auto"));
    return Prefs::retiredSearchModels().contains(stored) ? QStringLiteral("auto") : stored;
}
} // namespace

// Built on the first call and deliberately never deleted, so references to it stay valid until the
// process ends, even during static destruction.
Prefs& Prefs::shared()
{
    static Prefs* const instance = new Prefs(Platform::UserDefaults::standard());
    return *instance;
}

// Without CppOwnership the QML engine would take over the object and delete it on shutdown,
// although C++ code still uses the same instance. The ownership is therefore set before the
// pointer is handed out.
Prefs* Prefs::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

// The swipe distance, swipe hold and motion factors have no entry here; the constructor supplies
// their fallbacks through numberOr(). The page lists are missing too, because readPages() works
// out its own defaults. A default changed here should be changed in the matching member
// initializer as well, to keep the two alike.
QVariantMap Prefs::registeredDefaults()
{
    return {
        {QStringLiteral("hoverDelay"), 0.25},
        {QStringLiteral("showOnAllDisplays"), true},
        {QStringLiteral("forcedStyle"), QStringLiteral("auto")},
        {QStringLiteral("snapEnabled"), true},
        {QStringLiteral("windowGap"), 8.0},
        {QStringLiteral("quickSearchEnabled"), true},
        {QStringLiteral("agentAutoOpen"), true},
        {QStringLiteral("agentPort"), 47821},
        {QStringLiteral("notchHidden"), false},
        {QStringLiteral("alertUnlock"), true},
        {QStringLiteral("alertBattery"), true},
        {QStringLiteral("alertBluetooth"), true},
        {QStringLiteral("alertCharging"), true},
        {QStringLiteral("alertCapsLock"), true},
        {QStringLiteral("audioReactive"), true},
        {QStringLiteral("musicGlow"), true},
        {QStringLiteral("musicTint"), true},
        {QStringLiteral("alertNetwork"), true},
        {QStringLiteral("alertLowPower"), true},
        {QStringLiteral("alertDisplay"), true},
        {QStringLiteral("alertFullCharge"), true},
        {QStringLiteral("hudVolume"), true},
        {QStringLiteral("hudBrightness"), true},
        {QStringLiteral("hudStyle"), QStringLiteral("compact")},
        {QStringLiteral("alertSilent"), true},
        {QStringLiteral("alertCapture"), true},
        {QStringLiteral("haptics"), true},
        {QStringLiteral("voiceSpeaks"), true},
        {QStringLiteral("liveMusic"), true},
        {QStringLiteral("liveTimer"), true},
        {QStringLiteral("liveAgents"), true},
        {QStringLiteral("liveCalendar"), true},
        {QStringLiteral("searchModel"), QStringLiteral("auto")},
    };
}

// Adding a name here changes how an already stored choice is read at the next start. The
// comparison is for the whole name, so a longer variant of a listed name is not affected.
const QStringList& Prefs::retiredSearchModels()
{
    static const QStringList names{QStringLiteral("gemini-flash-latest"), QStringLiteral("gemini-2.5-flash"),
                                   QStringLiteral("gemini-2.0-flash")};
    return names;
}

// Only a reference to the store is kept, so the store must outlive this object. The order of the
// steps matters: defaults, clean-up, reads, pages, motion factors.
Prefs::Prefs(Platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    auto& d = m_defaults;
    // Has to come before the reads below, which pass no fallback for these keys. It also gives the
    // hover delay a value to return to once the clean-up has removed the stored one: 0.25.
    d.registerDefaults(registeredDefaults());

    // 0.12 s was the hover delay of earlier versions; whoever still has it gets today's default.
    if (d.doubleValue(QStringLiteral("hoverDelay")) == 0.12)
        d.remove(QStringLiteral("hoverDelay"));

    // Reading is not a change: the members are set directly, nothing is notified or written.
    m_hoverDelay = d.doubleValue(QStringLiteral("hoverDelay"));
    m_showOnAllDisplays = d.boolValue(QStringLiteral("showOnAllDisplays"));
    // There are two separate fallbacks: value_or covers a style that isn't stored, the second one
    // a stored text that names no style. Both end at auto_.
    m_forcedStyle = DisplayStyles::fromString(d.stringValue(QStringLiteral("forcedStyle")).value_or(QStringLiteral("auto")))
                        .value_or(DisplayStyle::auto_);
    m_snapEnabled = d.boolValue(QStringLiteral("snapEnabled"));
    m_windowGap = d.doubleValue(QStringLiteral("windowGap"));
    m_quickSearchEnabled = d.boolValue(QStringLiteral("quickSearchEnabled"));
    m_agentAutoOpen = d.boolValue(QStringLiteral("agentAutoOpen"));
    m_agentPort = int(d.integerValue(QStringLiteral("agentPort")));
    m_notchHidden = d.boolValue(QStringLiteral("notchHidden"));
    m_alertUnlock = d.boolValue(QStringLiteral("alertUnlock"));
    m_alertBattery = d.boolValue(QStringLiteral("alertBattery"));
    m_alertBluetooth = d.boolValue(QStringLiteral("alertBluetooth"));
    m_alertCharging = d.boolValue(QStringLiteral("alertCharging"));
    m_alertCapsLock = d.boolValue(QStringLiteral("alertCapsLock"));
    m_audioReactive = d.boolValue(QStringLiteral("audioReactive"));
    m_musicGlow = d.boolValue(QStringLiteral("musicGlow"));
    m_musicTint = d.boolValue(QStringLiteral("musicTint"));
    m_alertNetwork = d.boolValue(QStringLiteral("alertNetwork"));
    m_alertLowPower = d.boolValue(QStringLiteral("alertLowPower"));
    m_alertDisplay = d.boolValue(QStringLiteral("alertDisplay"));
    m_alertFullCharge = d.boolValue(QStringLiteral("alertFullCharge"));
    m_hudVolume = d.boolValue(QStringLiteral("hudVolume"));
    m_hudBrightness = d.boolValue(QStringLiteral("hudBrightness"));
    m_hudStyle = d.stringValue(QStringLiteral("hudStyle")).value_or(QStringLiteral("compact"));
    m_alertSilent = d.boolValue(QStringLiteral("alertSilent"));
    m_alertCapture = d.boolValue(QStringLiteral("alertCapture"));
    m_haptics = d.boolValue(QStringLiteral("haptics"));
    // The four numberOr() reads in this constructor carry their own fallbacks, equal to the member
    // initializers in the header.
    m_swipeDistance = numberOr(d, QStringLiteral("swipeDistance"), 110.0);
    m_swipeHold = numberOr(d, QStringLiteral("swipeHold"), 0.22);
    m_reverseSwipe = d.boolValue(QStringLiteral("reverseSwipe"));
    m_motionSpeed = numberOr(d, QStringLiteral("motionSpeed"), 1.0);
    m_motionBounce = numberOr(d, QStringLiteral("motionBounce"), 0.5);
    m_showNotchArea = d.boolValue(QStringLiteral("showNotchArea"));
    m_voiceSpeaks = d.boolValue(QStringLiteral("voiceSpeaks"));
    m_liveMusic = d.boolValue(QStringLiteral("liveMusic"));
    m_liveTimer = d.boolValue(QStringLiteral("liveTimer"));
    m_liveAgents = d.boolValue(QStringLiteral("liveAgents"));
    m_liveCalendar = d.boolValue(QStringLiteral("liveCalendar"));
    m_searchModel = readSearchModel(d);
    // Unlike the reads above, this step writes to the store.
    readPages();

    // The setters pass on later changes only, so the values just read must be copied here;
    // otherwise animations would run on the built-in 1.0 and 0.5 until the user moved a control.
    MotionTuning::setSpeed(m_motionSpeed);
    MotionTuning::setBounce(m_motionBounce);
}

// Adds pages that are new since the last start without bringing back those the user removed. Say
// "music" and "files" are stored and there is no known list: the six older names count as known,
// Stats and Mirror are fresh, and the result is Music, Files, Stats, Mirror. Timers stays off
// because it was known. At the next start all eight are known, so a Stats page removed in between
// stays removed.
void Prefs::readPages()
{
    // A missing list, an empty one and one with only unknown names all end up empty here and are
    // treated alike below.
    const QList<NotchPage> stored = NotchPages::fromStrings(m_defaults.stringList(kPages).value_or(QStringList()));

    // Before "knownPages" existed, these six were the pages a user had been offered.
    const QStringList knownList = m_defaults.stringList(kKnownPages)
                                      .value_or(QStringList{QStringLiteral("music"), QStringLiteral("timers"),
                                                            QStringLiteral("calendar"), QStringLiteral("agents"),
                                                            QStringLiteral("files"), QStringLiteral("windows")});
    const QSet<QString> known(knownList.cbegin(), knownList.cend());
    QList<NotchPage> fresh;
    for (NotchPage page : NotchPages::allCases()) {
        if (!known.contains(NotchPages::toString(page)))
            fresh.append(page);
    }

    // With nothing usable stored, the full list already contains the fresh pages, so no merging is
    // needed.
    if (stored.isEmpty()) {
        m_pages = NotchPages::allCases();
    } else {
        m_pages = stored;
        for (NotchPage page : fresh) {
            // A page can be in the stored list and still not be in the known list; the check keeps
            // it from appearing twice.
            if (!m_pages.contains(page))
                m_pages.append(page);
        }
    }

    // Must follow the computation of the fresh pages. Written earlier, it would make every page
    // look known and no new page would ever be added.
    m_defaults.setValue(kKnownPages, NotchPages::toStrings(NotchPages::allCases()));
    // An empty or unreadable list is left alone, so the full default list keeps following
    // whatever pages later versions add.
    if (!stored.isEmpty() && !fresh.isEmpty())
        m_defaults.setValue(kPages, NotchPages::toStrings(m_pages));
}

// The comparison is with the member, not the store. Setting a value that came from a default is
// therefore no change and isn't written. The member and the store are both up to date before the
// caller emits its signal. The key must be the same text the constructor reads, or the setting is
// lost at the next start. A NaN never equals itself, so setting one counts as a change every time.
template <typename T>
bool Prefs::update(T& field, const T& value, const char* key)
{
    if (field == value)
        return false;
    field = value;
    m_defaults.setValue(QString::fromLatin1(key), QVariant::fromValue(value));
    return true;
}

// Goes through the typed setter, so an unknown name given while the style is already auto neither
// writes nor notifies.
void Prefs::setForcedStyleName(const QString& raw)
{
    setForcedStyle(DisplayStyles::fromString(raw).value_or(DisplayStyle::auto_));
}

QStringList Prefs::pageNames() const
{
    return NotchPages::toStrings(m_pages);
}

// List equality includes order, so moving a page counts as a change. An empty list is accepted and
// stored, but readPages() turns it into the full list at the next start.
void Prefs::setPages(const QList<NotchPage>& value)
{
    if (m_pages == value)
        return;
    m_pages = value;
    m_defaults.setValue(kPages, NotchPages::toStrings(value));
    emit pagesChanged();
}

// Unknown names are dropped before the comparison, so a list that differs only by such names
// changes nothing.
void Prefs::setPageNames(const QStringList& value)
{
    setPages(NotchPages::fromStrings(value));
}

// The signal comes last, so a handler that reads the property back gets the new value. The other
// setters built on update() follow the same pattern.
void Prefs::setHoverDelay(double value)
{
    if (update(m_hoverDelay, value, "hoverDelay"))
        emit hoverDelayChanged();
}

void Prefs::setShowOnAllDisplays(bool value)
{
    if (update(m_showOnAllDisplays, value, "showOnAllDisplays"))
        emit showOnAllDisplaysChanged();
}

// Bypasses update() because the store holds the style's name, not the enum value; the constructor
// reads it back through DisplayStyles::fromString().
void Prefs::setForcedStyle(DisplayStyles::DisplayStyle value)
{
    if (m_forcedStyle == value)
        return;
    m_forcedStyle = value;
    m_defaults.setValue(QStringLiteral("forcedStyle"), DisplayStyles::toString(value));
    emit forcedStyleChanged();
}

void Prefs::setSnapEnabled(bool value)
{
    if (update(m_snapEnabled, value, "snapEnabled"))
        emit snapEnabledChanged();
}

// With nothing stored the gap is 8, and setting 8 writes nothing, so the setting keeps following
// the default. Going to 10 and back to 8 does store 8.
void Prefs::setWindowGap(double value)
{
    if (update(m_windowGap, value, "windowGap"))
        emit windowGapChanged();
}

void Prefs::setQuickSearchEnabled(bool value)
{
    if (update(m_quickSearchEnabled, value, "quickSearchEnabled"))
        emit quickSearchEnabledChanged();
}

void Prefs::setAgentAutoOpen(bool value)
{
    if (update(m_agentAutoOpen, value, "agentAutoOpen"))
        emit agentAutoOpenChanged();
}

void Prefs::setAgentPort(int value)
{
    if (update(m_agentPort, value, "agentPort"))
        emit agentPortChanged();
}

void Prefs::setNotchHidden(bool value)
{
    if (update(m_notchHidden, value, "notchHidden"))
        emit notchHiddenChanged();
}

void Prefs::setAlertUnlock(bool value)
{
    if (update(m_alertUnlock, value, "alertUnlock"))
        emit alertUnlockChanged();
}

void Prefs::setAlertBattery(bool value)
{
    if (update(m_alertBattery, value, "alertBattery"))
        emit alertBatteryChanged();
}

void Prefs::setAlertBluetooth(bool value)
{
    if (update(m_alertBluetooth, value, "alertBluetooth"))
        emit alertBluetoothChanged();
}

void Prefs::setAlertCharging(bool value)
{
    if (update(m_alertCharging, value, "alertCharging"))
        emit alertChargingChanged();
}

void Prefs::setAlertCapsLock(bool value)
{
    if (update(m_alertCapsLock, value, "alertCapsLock"))
        emit alertCapsLockChanged();
}

void Prefs::setAudioReactive(bool value)
{
    if (update(m_audioReactive, value, "audioReactive"))
        emit audioReactiveChanged();
}

void Prefs::setMusicGlow(bool value)
{
    if (update(m_musicGlow, value, "musicGlow"))
        emit musicGlowChanged();
}

void Prefs::setMusicTint(bool value)
{
    if (update(m_musicTint, value, "musicTint"))
        emit musicTintChanged();
}

void Prefs::setAlertNetwork(bool value)
{
    if (update(m_alertNetwork, value, "alertNetwork"))
        emit alertNetworkChanged();
}

void Prefs::setAlertLowPower(bool value)
{
    if (update(m_alertLowPower, value, "alertLowPower"))
        emit alertLowPowerChanged();
}

void Prefs::setAlertDisplay(bool value)
{
    if (update(m_alertDisplay, value, "alertDisplay"))
        emit alertDisplayChanged();
}

void Prefs::setAlertFullCharge(bool value)
{
    if (update(m_alertFullCharge, value, "alertFullCharge"))
        emit alertFullChargeChanged();
}

void Prefs::setHudVolume(bool value)
{
    if (update(m_hudVolume, value, "hudVolume"))
        emit hudVolumeChanged();
}

void Prefs::setHudBrightness(bool value)
{
    if (update(m_hudBrightness, value, "hudBrightness"))
        emit hudBrightnessChanged();
}

void Prefs::setHudStyle(const QString& value)
{
    if (update(m_hudStyle, value, "hudStyle"))
        emit hudStyleChanged();
}

void Prefs::setAlertSilent(bool value)
{
    if (update(m_alertSilent, value, "alertSilent"))
        emit alertSilentChanged();
}

void Prefs::setAlertCapture(bool value)
{
    if (update(m_alertCapture, value, "alertCapture"))
        emit alertCaptureChanged();
}

void Prefs::setHaptics(bool value)
{
    if (update(m_haptics, value, "haptics"))
        emit hapticsChanged();
}

// Once a distance has been stored, the constructor's fallback of 110 no longer applies.
void Prefs::setSwipeDistance(double value)
{
    if (update(m_swipeDistance, value, "swipeDistance"))
        emit swipeDistanceChanged();
}

void Prefs::setSwipeHold(double value)
{
    if (update(m_swipeHold, value, "swipeHold"))
        emit swipeHoldChanged();
}

void Prefs::setReverseSwipe(bool value)
{
    if (update(m_reverseSwipe, value, "reverseSwipe"))
        emit reverseSwipeChanged();
}

// MotionTuning is set before the signal, so an animation started by a handler already runs at the
// new speed.
void Prefs::setMotionSpeed(double value)
{
    if (!update(m_motionSpeed, value, "motionSpeed"))
        return;
    MotionTuning::setSpeed(value);
    emit motionSpeedChanged();
}

// Keeps the same order as setMotionSpeed(): store, MotionTuning, signal.
void Prefs::setMotionBounce(double value)
{
    if (!update(m_motionBounce, value, "motionBounce"))
        return;
    MotionTuning::setBounce(value);
    emit motionBounceChanged();
}

void Prefs::setShowNotchArea(bool value)
{
    if (update(m_showNotchArea, value, "showNotchArea"))
        emit showNotchAreaChanged();
}

void Prefs::setVoiceSpeaks(bool value)
{
    if (update(m_voiceSpeaks, value, "voiceSpeaks"))
        emit voiceSpeaksChanged();
}

void Prefs::setLiveMusic(bool value)
{
    if (update(m_liveMusic, value, "liveMusic"))
        emit liveMusicChanged();
}

void Prefs::setLiveTimer(bool value)
{
    if (update(m_liveTimer, value, "liveTimer"))
        emit liveTimerChanged();
}

void Prefs::setLiveAgents(bool value)
{
    if (update(m_liveAgents, value, "liveAgents"))
        emit liveAgentsChanged();
}

void Prefs::setLiveCalendar(bool value)
{
    if (update(m_liveCalendar, value, "liveCalendar"))
        emit liveCalendarChanged();
}

// The retired names are not checked here: such a name is kept for this run and reads as "auto"
// from the next start. When a retired name was read as "auto", setting "auto" is no change and
// leaves the store as it is.
void Prefs::setSearchModel(const QString& value)
{
    if (update(m_searchModel, value, "searchModel"))
        emit searchModelChanged();
}

