/*
 * Decides which system alerts to show and when, from events reported together with the current
 * time. Each event is compared with remembered state and may put a toast, a network check or a
 * Bluetooth connection on one pending list with a due time; takeDue hands out what has fallen due
 * and nextDue tells when to ask again. The network switch is read at delivery, the other switches
 * when the event arrives. Bluetooth connections are announced only after start has run, since it
 * sets the end of the quiet time.
 */
#include "NotchCore/SystemAlertRules.h"

#include "NotchCore/UnicodeText.h"

#include <algorithm>
#include <initializer_list>

namespace NotchCore {

namespace BluetoothLook {

namespace {

bool containsAny(std::string_view text, std::initializer_list<std::string_view> words)
{
    return std::any_of(words.begin(), words.end(),
                       [text](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

} // namespace

std::string shownName(const BluetoothDeviceInfo& device)
{
    // Takes the first text that is not empty, in this order; the loop goes over pointers so that
    // only the chosen string is copied.
    for (const std::string* text : {&device.alias, &device.name, &device.address})
        if (!text->empty())
            return *text;
    return "Bluetooth device";
}

std::string symbol(std::string_view name, BluetoothClass cls)
{
    // The word lists are in lower case and find is case-sensitive. The name goes before the class,
    // which is used only when no list matches.
    const std::string n = detail::lowercased(name);
    // The word lists are searched in this order; the first word found decides.
    if (containsAny(n, {"airpods max"}))
        return "airpodsmax";
    if (containsAny(n, {"airpods pro"}))
        return "airpodspro";
    // Has to follow the two longer names, which contain this word too.
    if (containsAny(n, {"airpods"}))
        return "airpods";
    // Earbuds go before headphones because names overlap: "Beats Studio Buds" must meet "buds"
    // here before "beats studio" in the next list.
    if (containsAny(n,
                    {"buds", "earbuds", "powerbeats", "beats fit", "beats flex", "studio buds", "wf-", "tws", "earfun",
                     "jabra elite"}))
        return "earbuds";
    if (containsAny(n,
                    {"headphone", "beats solo", "beats studio", "wh-", "qc", "quietcomfort", "momentum", "headset",
                     "bose 700", "sony wh"}))
        return "headphones";
    if (containsAny(
            n, {"speaker", "soundlink", "jbl", "boom", "homepod", "sonos", "megaboom", "flip", "charge", "bose sound"}))
        return "hifispeaker.fill";
    // The bare brand comes last, for models that the more specific lists did not name.
    if (containsAny(n, {"beats"}))
        return "beats.headphones";

    constexpr int kAudioVideo = 4, kPeripheral = 5, kPhone = 2;
    if (cls.major == kAudioVideo) {
        // These are the headset and headphones minors that classFromIcon also produces. An audio
        // minor not listed, such as the 0 of "audio-card", ends as earbuds.
        if (cls.minor == 1 || cls.minor == 6)
            return "headphones";
        if (cls.minor == 5 || cls.minor == 7 || cls.minor == 10)
            return "hifispeaker.fill";
        return "earbuds";
    }
    if (cls.major == kPeripheral) {
        // The minor is tested by bits here, keyboard first, so a device with both bits set (0x30)
        // counts as a keyboard. Neither bit set, as in 0x05 or 0x01, gives the game controller.
        if (cls.minor & 0x10)
            return "keyboard";
        // The class does not tell a trackpad from a mouse, so the name decides.
        if (cls.minor & 0x20)
            return n.find("trackpad") != std::string::npos ? "rectangle.and.hand.point.up.left" : "computermouse";
        return "gamecontroller";
    }
    if (cls.major == kPhone)
        return "iphone";
    return "wave.3.right";
}

BluetoothClass classFromIcon(std::string_view icon)
{
    struct Entry {
        std::string_view icon;
        BluetoothClass cls;
    };
    // The icons the Bluetooth service derives from a class or an appearance, mapped back to
    // the class fields the symbol rules read.
    static constexpr Entry kEntries[] = {
        {"audio-headset", {4, 1}},   {"audio-headphones", {4, 6}},
        {"audio-card", {4, 0}},      {"input-keyboard", {5, 0x10}},
        {"input-mouse", {5, 0x20}},  {"input-tablet", {5, 0x05}},
        {"input-gaming", {5, 0x01}}, {"phone", {2, 0}},
        {"computer", {1, 0}},
    };
    for (const Entry& e : kEntries)
        if (e.icon == icon)
            return e.cls;
    return {};
}

std::string symbol(const BluetoothDeviceInfo& device)
{
    // A class of 0 counts as not reported, and the icon stands in: "input-keyboard" becomes {5,
    // 0x10}, which leads to "keyboard".
    const BluetoothClass cls = device.classOfDevice != 0 ? BluetoothClass::fromClassOfDevice(device.classOfDevice)
                                                         : classFromIcon(device.icon);
    // The name goes before the alias here, the reverse of shownName, so an alias such as "Kitchen"
    // does not hide "JBL Flip" from the word lists.
    return symbol(device.name.empty() ? device.alias : device.name, cls);
}

std::optional<int> validBattery(std::optional<int> percent)
{
    // A battery of 0 is dropped as well, so the toast then carries no percentage.
    if (percent && *percent >= 1 && *percent <= 100)
        return percent;
    return std::nullopt;
}

} // namespace BluetoothLook

// Takes the present state as the baseline: the battery is recorded without a toast and the
// displays are stored without comparison, so nothing already there is announced. Later calls
// change nothing and return false.
bool SystemAlertRules::start(SteadyTime now, std::optional<BatteryReading> battery, std::vector<std::string> displays)
{
    if (m_started)
        return false;
    m_started = true;
    if (battery)
        checkBattery(now, *battery, false, AlertSwitches{});
    m_displays = std::move(displays);
    m_quietUntil = now + SteadyTime(kBluetoothQuiet);
    return true;
}

void SystemAlertRules::batteryRead(SteadyTime now, std::optional<BatteryReading> battery)
{
    if (battery)
        checkBattery(now, *battery, false, AlertSwitches{});
}

void SystemAlertRules::unlocked(SteadyTime now, const AlertSwitches& on)
{
    if (on.unlock)
        schedule(now + SteadyTime(kUnlockDelay), AlertToast{Toast::Unlocked{}});
}

void SystemAlertRules::batteryChanged(SteadyTime now, std::optional<BatteryReading> battery, const AlertSwitches& on)
{
    if (battery)
        checkBattery(now, *battery, true, on);
}

void SystemAlertRules::checkBattery(SteadyTime now, const BatteryReading& battery, bool announce,
                                    const AlertSwitches& on)
{
    const int percent = battery.percent;
    if (battery.onBattery) {
        // Stops at the first threshold at or above the charge, so kThresholds has to be in
        // ascending order for that to be the lowest. Were they 10 and 20, a fall from 25 to 8
        // would record 10 and give one toast.
        for (int threshold : kThresholds) {
            if (threshold < percent)
                continue;
            // Each threshold once a discharge; a fall past several gives one toast, the lowest.
            if (threshold < m_batteryWarnedAt) {
                // Recorded even when nothing is announced, so a silent reading uses up the
                // threshold for this discharge.
                m_batteryWarnedAt = threshold;
                if (announce && on.battery)
                    schedule(now, AlertToast{Toast::Battery{percent}});
            }
            break;
        }
        m_wasOnBattery = true;
        m_lastPercent = percent;
        return;
    }
    // Needs an earlier reading of 99 or less, so staying at 100 does not repeat the toast. The
    // early return keeps the charging toast from appearing as well; with fullCharge off, control
    // goes on to the charging test.
    if (announce && percent > 99 && m_lastPercent && *m_lastPercent <= 99 && on.fullCharge) {
        schedule(now, AlertToast{Toast::FullyCharged{}});
        m_wasOnBattery = false;
        m_lastPercent = percent;
        return;
    }
    // 101 lies above any percentage, so external power makes the thresholds ready for the next
    // discharge.
    m_batteryWarnedAt = 101;
    // Only the change from battery to external power is announced; later readings on power find
    // the flag already cleared.
    if (announce && m_wasOnBattery == true && on.charging)
        schedule(now, AlertToast{Toast::Charging{percent}});
    m_wasOnBattery = false;
    m_lastPercent = percent;
}

void SystemAlertRules::capsLockPolled(SteadyTime now, bool capsOn, const AlertSwitches& on)
{
    if (capsOn == m_capsOn)
        return;
    // Updated before the switch is read, so turning the switch on later does not announce an old
    // change.
    m_capsOn = capsOn;
    if (on.capsLock)
        schedule(now, AlertToast{Toast::CapsLock{capsOn}});
}

void SystemAlertRules::lowPowerChanged(SteadyTime now, bool on, const AlertSwitches& switches)
{
    if (switches.lowPower)
        schedule(now, AlertToast{Toast::LowPower{on}});
}

void SystemAlertRules::networkChanged(SteadyTime now, bool online, bool wifi)
{
    // The first report only sets the state, as there is nothing to compare it with.
    if (m_online && *m_online != online) {
        // Each change replaces the waiting check and restarts the delay, so a connection that
        // flickers leaves one check, for its last state.
        std::erase_if(m_pending, [](const Pending& p) { return std::holds_alternative<NetworkCheck>(p.what); });
        schedule(now + SteadyTime(kNetworkDebounce), NetworkCheck{online, wifi});
    }
    m_online = online;
}

void SystemAlertRules::displaysChanged(SteadyTime now, std::vector<std::string> names, const AlertSwitches& on)
{
    // Counted, so that two screens of one model name are told apart by their number.
    std::vector<std::string> unmatchedOld = m_displays;
    std::vector<std::string> added;
    // Each name uses up one equal old entry; what is left over was removed. From two screens "A"
    // to one, nothing is added and one "A" remains as removed.
    for (const std::string& name : names) {
        const auto it = std::find(unmatchedOld.begin(), unmatchedOld.end(), name);
        if (it != unmatchedOld.end())
            unmatchedOld.erase(it);
        else
            added.push_back(name);
    }
    const std::vector<std::string>& removed = unmatchedOld;

    // A screen gone before its "connected" toast showed must not be announced as connected.
    for (const std::string& name : removed) {
        // Erases at most one waiting toast per removed screen, so a second screen of the same name
        // keeps its own.
        const auto stale = std::find_if(m_pending.begin(), m_pending.end(), [&name](const Pending& p) {
            const auto* toast = std::get_if<AlertToast>(&p.what);
            const auto* display = toast ? std::get_if<Toast::Display>(toast) : nullptr;
            return display && display->connected && display->name == name;
        });
        if (stale != m_pending.end())
            m_pending.erase(stale);
    }

    // One toast per change at most, and an added screen takes precedence: swapping one screen for
    // another announces only the new one.
    if (on.display) {
        if (!added.empty())
            schedule(now + SteadyTime(kDisplayAddedDelay), AlertToast{Toast::Display{added.front(), true}});
        else if (!removed.empty())
            schedule(now, AlertToast{Toast::Display{removed.front(), false}});
    }
    m_displays = std::move(names);
}

void SystemAlertRules::bluetoothConnected(SteadyTime now, const BluetoothDeviceInfo& device, const AlertSwitches& on)
{
    // Recorded before the quiet time and the switch are checked, so a device that connected
    // silently can still be announced when it disconnects.
    m_watched.insert(device.key);
    if (!m_quietUntil || now <= *m_quietUntil)
        return;
    if (!on.bluetooth)
        return;
    // Queues the device rather than a finished toast, so that bluetoothUpdated can still replace
    // its details, such as the battery, during the delay.
    schedule(now + SteadyTime(kBluetoothDelay), BluetoothShow{device});
}

void SystemAlertRules::bluetoothUpdated(const BluetoothDeviceInfo& device)
{
    for (Pending& p : m_pending)
        if (auto* show = std::get_if<BluetoothShow>(&p.what); show && show->device.key == device.key)
            show->device = device;
}

void SystemAlertRules::bluetoothDisconnected(SteadyTime now, const BluetoothDeviceInfo& device, const AlertSwitches& on)
{
    // A device that was not seen connecting is ignored, and so is a repeated disconnection,
    // because the first one erased the key.
    if (m_watched.erase(device.key) == 0)
        return;
    // Shown after this toast, the connection would claim a device that is already gone.
    std::erase_if(m_pending, [&device](const Pending& p) {
        const auto* show = std::get_if<BluetoothShow>(&p.what);
        return show && show->device.key == device.key;
    });
    if (on.bluetooth)
        schedule(now,
                 AlertToast{Toast::Bluetooth{BluetoothLook::shownName(device), BluetoothLook::symbol(device), false,
                                             std::nullopt}});
}

void SystemAlertRules::schedule(SteadyTime due, std::variant<AlertToast, NetworkCheck, BluetoothShow> what)
{
    // The running number settles ties: entries with the same due time come out in the order they
    // were scheduled.
    m_pending.push_back(Pending{due, m_nextOrder++, std::move(what)});
}

std::vector<AlertToast> SystemAlertRules::takeDue(SteadyTime now, const AlertSwitches& on)
{
    std::vector<Pending> due;
    for (const Pending& p : m_pending)
        if (p.due <= now)
            due.push_back(p);
    // Uses the same condition as the copy above, so an entry is either handed out once or stays
    // pending.
    std::erase_if(m_pending, [now](const Pending& p) { return p.due <= now; });
    std::sort(due.begin(), due.end(),
              [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });

    std::vector<AlertToast> out;
    for (const Pending& p : due) {
        if (const auto* toast = std::get_if<AlertToast>(&p.what)) {
            out.push_back(*toast);
        } else if (const auto* check = std::get_if<NetworkCheck>(&p.what)) {
            // Shown only if the state is still the one the check was made for and the switch is on
            // at this moment; otherwise the check is dropped.
            if (m_online == check->online && on.network)
                out.push_back(Toast::Network{check->online, check->wifi});
        } else if (const auto* show = std::get_if<BluetoothShow>(&p.what)) {
            out.push_back(Toast::Bluetooth{BluetoothLook::shownName(show->device), BluetoothLook::symbol(show->device),
                                           true, BluetoothLook::validBattery(show->device.battery)});
        }
    }
    return out;
}

// The pending list is not sorted by time, so the earliest is found by a full pass; empty means
// nothing is waiting. A time already past is returned until takeDue collects the entry.
std::optional<SteadyTime> SystemAlertRules::nextDue() const
{
    std::optional<SteadyTime> next;
    for (const Pending& p : m_pending)
        if (!next || p.due < *next)
            next = p.due;
    return next;
}

} // namespace NotchCore
