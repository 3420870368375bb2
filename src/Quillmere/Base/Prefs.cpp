/*
 * Holds the preferences in memory, backed by the user defaults. The constructor registers
 * defaults, fills the members, merges the page list with pages that are new since the last start,
 * and hands the two motion factors to MotionTuning. After that, a setter ignores an equal value
 * and otherwise changes the member, stores it and emits its signal. Most setters do this through
 * update; those for the style and the pages spell the steps out because they store text instead of
 * the member's own type.
 */
#include "Base/Prefs.h"

#include "Base/MotionTuning.h"
#include "NotchCore/AgentPort.h"
#include "Platform/QmlInstances.h"
#include "Platform/UserDefaults.h"

#include <QSet>

#include <array>

namespace {
// This key has no row in the table below, because readPages works out its default from the full
// page list.
const QString kPages = QStringLiteral("pages");
const QString kKnownPages = QStringLiteral("knownPages");

// Every preference's default, written once. A registered one is also registered with the
// user defaults, which then answer with it for a key that holds nothing; the others are
// applied here when nothing (or nothing of the right type) is stored.
struct Default {
    const char* key;
    QVariant value;
    // For an unregistered row, readBool and readDouble apply the value themselves.
    bool registered;
};

// The size is written out, so it has to grow with a new row. Too small a number does not compile;
// too large a one leaves blank rows with a null key at the end.
const std::array<Default, 40> kDefaults{{
    {"hoverDelay", 0.25, true},
    {"showOnAllDisplays", true, true},
    {"forcedStyle", QStringLiteral("auto"), true},
    {"snapEnabled", true, true},
    {"windowGap", 8.0, true},
    {"quickSearchEnabled", true, true},
    {"agentAutoOpen", true, true},
    {"agentPort", 47821, true},
    {"notchHidden", false, true},
    {"alertUnlock", true, true},
    {"alertBattery", true, true},
    {"alertBluetooth", true, true},
    {"alertCharging", true, true},
    {"alertCapsLock", true, true},
    {"audioReactive", true, true},
    {"musicGlow", true, true},
    {"musicTint", true, true},
    {"alertNetwork", true, true},
    {"alertLowPower", true, true},
    {"alertDisplay", true, true},
    {"alertFullCharge", true, true},
    {"hudVolume", true, true},
    {"hudBrightness", true, true},
    {"hudStyle", QStringLiteral("compact"), true},
    {"alertSilent", true, true},
    {"alertCapture", true, true},
    {"haptics", true, true},
    {"swipeDistance", 110.0, false},
    {"swipeHold", 0.22, false},
    {"reverseSwipe", false, false},
    {"motionSpeed", 1.0, false},
    {"motionBounce", 0.5, false},
    {"showNotchArea", false, false},
    {"voiceSpeaks", true, true},
    {"liveMusic", true, true},
    {"liveTimer", true, true},
    {"liveAgents", true, true},
    {"liveCalendar", true, true},
    {"searchModel", QStringLiteral("auto"), true},
    // Before "knownPages" existed, these six were the pages a user had been offered.
    {"knownPages",
     QStringList{QStringLiteral("music"), QStringLiteral("timers"), QStringLiteral("calendar"),
                 QStringLiteral("agents"), QStringLiteral("files"), QStringLiteral("windows")},
     false},
}};

const Default* entry(const char* key)
{
    for (const Default& d : kDefaults) {
        // Compared by content, not by pointer: defaultValue passes a temporary buffer, not one of
        // the table's literals.
        if (qstrcmp(d.key, key) == 0)
            return &d;
    }
    return nullptr;
}

// A key that is not in the table is a slip of this file; its default is then nothing.
QVariant fallback(const char* key)
{
    const Default* d = entry(key);
    Q_ASSERT(d);
    return d ? d->value : QVariant();
}
} // namespace

// QML calls a static create with these two parameters to obtain a singleton it cannot construct by
// itself, so the second one has to stay although it is not used.
Prefs* Prefs::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<Prefs>(engine);
}

// Rows marked false are left out: "swipeDistance" is missing from this map, although defaultValue
// still answers 110 for it.
QVariantMap Prefs::registeredDefaults()
{
    QVariantMap registered;
    for (const Default& d : kDefaults) {
        if (d.registered)
            registered.insert(QString::fromLatin1(d.key), d.value);
    }
    return registered;
}

QVariant Prefs::defaultValue(const QString& key)
{
    // The table's list is only what readPages assumes when no record of known pages exists, so it
    // is not reported as a default. "pages" also gives nothing, as it has no row.
    if (key == kKnownPages)
        return {};
    const Default* d = entry(key.toLatin1().constData());
    return d ? d->value : QVariant();
}

bool Prefs::readBool(const char* key) const
{
    const QString name = QString::fromLatin1(key);
    const Default* d = entry(key);
    // An unregistered key that is absent has to be caught here, because the user defaults were
    // never told its default. Registered keys go straight to boolValue, which can answer with the
    // registered value.
    if (d && !d->registered && !m_defaults.contains(name))
        return d->value.toBool();
    return m_defaults.boolValue(name);
}

double Prefs::readDouble(const char* key) const
{
    const QString name = QString::fromLatin1(key);
    const Default* d = entry(key);
    // The test is for a number, not just for presence as in readBool, so an unregistered key
    // holding something else also gets its table value.
    if (d && !d->registered && !m_defaults.hasNumber(name))
        return d->value.toDouble();
    return m_defaults.doubleValue(name);
}

QString Prefs::readString(const char* key) const
{
    // value_or evaluates its argument on every call, even when a string is stored. The key
    // therefore needs a table row in any case, or the assertion in fallback fails.
    return m_defaults.stringValue(QString::fromLatin1(key)).value_or(fallback(key).toString());
}

// Consulted only while the constructor reads the stored model; setSearchModel does not check
// against it.
const QStringList& Prefs::retiredSearchModels()
{
    static const QStringList names{QStringLiteral("gemini-flash-latest"), QStringLiteral("gemini-2.5-flash"),
                                   QStringLiteral("gemini-2.0-flash")};
    return names;
}

// The motion object is a QObject and cannot be copied, so it is used in place and must outlive
// this one: the two motion setters write to it later.
Prefs::Prefs(Platform::UserDefaults& defaults, MotionTuning& motion, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_motion(motion)
{
    auto& d = m_defaults;
    // This has to come before the first read, since the reads of registered keys below do not
    // consult the table for a missing value.
    d.registerDefaults(registeredDefaults());

    // 0.12 s was the hover delay of earlier versions; whoever still has it gets today's default.
    if (d.doubleValue(QStringLiteral("hoverDelay")) == 0.12)
        d.remove(QStringLiteral("hoverDelay"));

    // Reading is not a change: the members are set directly, nothing is notified or written.
    m_hoverDelay = readDouble("hoverDelay");
    m_showOnAllDisplays = readBool("showOnAllDisplays");
    // A stored text that names no style, or none at all, ends up as auto.
    m_forcedStyle = DisplayStyles::fromString(readString("forcedStyle")).value_or(DisplayStyle::auto_);
    m_snapEnabled = readBool("snapEnabled");
    m_windowGap = readDouble("windowGap");
    m_quickSearchEnabled = readBool("quickSearchEnabled");
    m_agentAutoOpen = readBool("agentAutoOpen");
    // The hook helper reads the same file by the same rule, so both agree on the port.
    m_agentPort = NotchCore::agentPortFrom(d.json(QStringLiteral("agentPort")));
    m_notchHidden = readBool("notchHidden");
    m_alertUnlock = readBool("alertUnlock");
    m_alertBattery = readBool("alertBattery");
    m_alertBluetooth = readBool("alertBluetooth");
    m_alertCharging = readBool("alertCharging");
    m_alertCapsLock = readBool("alertCapsLock");
    m_audioReactive = readBool("audioReactive");
    m_musicGlow = readBool("musicGlow");
    m_musicTint = readBool("musicTint");
    m_alertNetwork = readBool("alertNetwork");
    m_alertLowPower = readBool("alertLowPower");
    m_alertDisplay = readBool("alertDisplay");
    m_alertFullCharge = readBool("alertFullCharge");
    m_hudVolume = readBool("hudVolume");
    m_hudBrightness = readBool("hudBrightness");
    // Kept as plain text without a check against known names, unlike forcedStyle above.
    m_hudStyle = readString("hudStyle");
    m_alertSilent = readBool("alertSilent");
    m_alertCapture = readBool("alertCapture");
    m_haptics = readBool("haptics");
    m_swipeDistance = readDouble("swipeDistance");
    m_swipeHold = readDouble("swipeHold");
    m_reverseSwipe = readBool("reverseSwipe");
    m_motionSpeed = readDouble("motionSpeed");
    m_motionBounce = readDouble("motionBounce");
    m_showNotchArea = readBool("showNotchArea");
    m_voiceSpeaks = readBool("voiceSpeaks");
    m_liveMusic = readBool("liveMusic");
    m_liveTimer = readBool("liveTimer");
    m_liveAgents = readBool("liveAgents");
    m_liveCalendar = readBool("liveCalendar");
    // The stored name stays until the user picks another model; only the reading changes.
    const QString model = readString("searchModel");
    // A retired name thus leaves "auto" in the member. Setting "auto" afterwards counts as no
    // change in update, so the old name stays stored and is mapped again at the next start.
    m_searchModel = retiredSearchModels().contains(model) ? fallback("searchModel").toString() : model;
    readPages();

    // The setters pass on later changes only, so the starting values have to be copied over here.
    m_motion.setSpeed(m_motionSpeed);
    m_motion.setBounce(m_motionBounce);
}

// Combines the user's saved page list with pages that did not exist when it was saved. Suppose
// music and files are saved and there is no record of known pages: the six from the table count as
// known, stats and mirror are fresh, and the result is music, files, stats, mirror. Timers,
// calendar, agents and windows stay out, because the user had been offered them and they are not
// in the saved list.
void Prefs::readPages()
{
    const QList<NotchPage> stored = NotchPages::fromStrings(m_defaults.stringList(kPages).value_or(QStringList()));

    // Read before the record is overwritten further down; afterwards every page would count as
    // known and none would be fresh.
    const QStringList knownList = m_defaults.stringList(kKnownPages).value_or(fallback("knownPages").toStringList());
    const QSet<QString> known(knownList.cbegin(), knownList.cend());
    QList<NotchPage> fresh;
    for (NotchPage page : NotchPages::allCases()) {
        if (!known.contains(NotchPages::toString(page)))
            fresh.append(page);
    }

    // Also taken when the saved list holds no name that is still a page. An empty list saved
    // through setPages therefore lasts until the next start, which brings back all pages.
    if (stored.isEmpty()) {
        m_pages = NotchPages::allCases();
    } else {
        m_pages = stored;
        for (NotchPage page : fresh) {
            // A page can be in the saved list and yet missing from the record of known pages;
            // without this test it would appear twice.
            if (!m_pages.contains(page))
                m_pages.append(page);
        }
    }

    // Written at every start, so a page counts as new only once. If the user removes it later, the
    // next start finds it known and does not add it back.
    m_defaults.setValue(kKnownPages, NotchPages::toStrings(NotchPages::allCases()));
    // An empty or unreadable list is left alone, so the full default list keeps following
    // whatever pages later versions add.
    if (!stored.isEmpty() && !fresh.isEmpty())
        m_defaults.setValue(kPages, NotchPages::toStrings(m_pages));
}

// Shared body of most setters. It returns true only when the value differed, which tells the
// caller to emit its signal; by then both the member and the store hold the new value. Doubles are
// compared exactly, so the smallest difference counts as a change. Field and value must have the
// same type, or T cannot be deduced.
template <typename T> bool Prefs::update(T& field, const T& value, const char* key)
{
    if (field == value)
        return false;
    field = value;
    m_defaults.setValue(QString::fromLatin1(key), QVariant::fromValue(value));
    return true;
}

void Prefs::setForcedStyleName(const QString& raw)
{
    // Unknown text selects auto instead of leaving the current style in place, the same rule the
    // constructor follows.
    setForcedStyle(DisplayStyles::fromString(raw).value_or(DisplayStyle::auto_));
}

QStringList Prefs::pageNames() const
{
    return NotchPages::toStrings(m_pages);
}

void Prefs::setPages(const QList<NotchPage>& value)
{
    // Order is part of the comparison, so moving a page counts as a change even when the set of
    // pages stays the same.
    if (m_pages == value)
        return;
    m_pages = value;
    // The record of known pages needs no update here: readPages has already listed every page in
    // it, so one left out now stays out at the next start.
    m_defaults.setValue(kPages, NotchPages::toStrings(value));
    emit pagesChanged();
}

void Prefs::setPageNames(const QStringList& value)
{
    // Names that match no page are dropped before the comparison, so a list differing only by such
    // names changes nothing and emits nothing.
    setPages(NotchPages::fromStrings(value));
}

// As in the setters below, an equal value ends the call without a signal, which keeps a two-way
// binding from going round in circles.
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

void Prefs::setForcedStyle(DisplayStyles::DisplayStyle value)
{
    // update is not used because it would store the enumeration value itself, while the
    // constructor expects the style's raw string.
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
    // The number is stored as given; at the next start it is read back through agentPortFrom, not
    // readDouble.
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

void Prefs::setSwipeDistance(double value)
{
    // Going back to 110 stores 110 and does not remove the key, so a different default in the
    // table would not reach this user. The same holds for every setter that uses update.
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

void Prefs::setMotionSpeed(double value)
{
    if (!update(m_motionSpeed, value, "motionSpeed"))
        return;
    // Passed on before the signal, so an animation that a handler starts in response already runs
    // at the new speed.
    m_motion.setSpeed(value);
    emit motionSpeedChanged();
}

void Prefs::setMotionBounce(double value)
{
    if (!update(m_motionBounce, value, "motionBounce"))
        return;
    // Same order as for the speed: the factor is in place before anyone hears of the change.
    m_motion.setBounce(value);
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

void Prefs::setSearchModel(const QString& value)
{
    // A retired name set here is used for the rest of this run, then read as the default model at
    // the next start.
    if (update(m_searchModel, value, "searchModel"))
        emit searchModelChanged();
}
