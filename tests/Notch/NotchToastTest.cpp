/*
 * Pins how NotchToast behaves as a value, and as a gadget whose properties views read by name. A
 * shared table pairs a sample toast from each factory with its expected texts and numbers. Two
 * tests walk that table, one row by row and one as a full cross product. The others build small
 * toasts of their own to probe equality, quoting, level kind parsing and property reads. No state
 * passes between tests, because the table is rebuilt on every call.
 */
#include "Base/NotchToast.h"

#include <gtest/gtest.h>

#include <QMetaProperty>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using LK = NotchToast::LevelKind;

// One row of the table: the toast under test, then what it must report. Rows are filled by
// position, so a new field has to be added at the same place in every row.
struct ToastCase {
    NotchToast toast;
    const char* kind;
    const char* description;
    double displayTime;
    double sideWidth;
};

// No two rows may be equal or share a description, since the cross-product test allows a match
// only between a row and itself. A second sample of a kind is fine if its payload differs.
std::vector<ToastCase> allCases()
{
    // The raw strings hold the quotes exactly as the description prints them. The capture row also
    // fixes that a URL stays percent-encoded, so the space in the file name appears as %20.
    return {
        {NotchToast::battery(10), "battery", "battery(percent: 10)", 5.0, 56},
        {NotchToast::charging(42), "charging", "charging(percent: 42)", 2.6, 90},
        {NotchToast::bluetooth("Buds", "earbuds", true, 80), "bluetooth",
         R"(bluetooth(name: "Buds", symbol: "earbuds", connected: true, battery: 80))", 3.0, 90},
        {NotchToast::capsLock(true), "capsLock", "capsLock(on: true)", 1.4, 90},
        {NotchToast::level(LK::volume, 0.5, false), "level", "level(kind: .volume, value: 0.5, muted: false)", 1.6, 64},
        {NotchToast::network(true, false), "network", "network(online: true, wifi: false)", 2.6, 90},
        {NotchToast::lowPower(false), "lowPower", "lowPower(on: false)", 2.4, 90},
        {NotchToast::display("DELL U2720Q", true), "display", R"(display(name: "DELL U2720Q", connected: true))", 2.8,
         90},
        {NotchToast::silent(true), "silent", "silent(on: true)", 1.8, 90},
        {NotchToast::capture(QUrl("file:///tmp/Shot%201.png"), false), "capture",
         R"(capture(url: "file:///tmp/Shot%201.png", video: false))", 3.2, 90},
        {NotchToast::unlocked(), "unlocked", "unlocked", 2.2, 76},
        {NotchToast::fullyCharged(), "fullyCharged", "fullyCharged", 3.0, 90},
    };
}

TEST(NotchToast, EveryCaseHasItsKindDescriptionDisplayTimeAndSideWidth)
{
    for (const ToastCase& c : allCases()) {
        // Names the row in a failure message, as the loop runs the same checks for all of them.
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.toast.kind(), QString::fromUtf8(c.kind));
        EXPECT_EQ(c.toast.description(), QString::fromUtf8(c.description));
        // Compares within a few representable steps, so a decimal such as 2.6 needs no exact
        // binary form.
        EXPECT_DOUBLE_EQ(c.toast.displayTime(), c.displayTime);
        EXPECT_DOUBLE_EQ(c.toast.defaultSideWidth(), c.sideWidth);
        EXPECT_TRUE(c.toast.isValid());
    }
    // The table holds only a volume level, so the other kind is checked here. 0.1 has no exact
    // binary form, yet it must print as the short 0.1 and not as a long run of digits.
    EXPECT_EQ(NotchToast::level(LK::brightness, 0.1, true).description(),
              "level(kind: .brightness, value: 0.1, muted: true)");
    // A default-constructed toast stands for no case. QString compares null and empty as equal, so
    // either would pass as its kind.
    EXPECT_FALSE(NotchToast().isValid());
    EXPECT_EQ(NotchToast().kind(), QString());
}

TEST(NotchToast, DifferentCasesAreNeverEqualNorShareADescription)
{
    const auto cases = allCases();
    // Both orders and the diagonal are covered: 12 rows give 144 comparisons, of which only the 12
    // on the diagonal may match. This also catches an equality that works in one direction only.
    for (size_t i = 0; i < cases.size(); ++i) {
        for (size_t j = 0; j < cases.size(); ++j) {
            // Caps lock and silent both carry just a true flag here, so comparing payloads without
            // the kind would fail.
            EXPECT_EQ(cases[i].toast == cases[j].toast, i == j) << cases[i].kind << " vs " << cases[j].kind;
            EXPECT_EQ(cases[i].toast.description() == cases[j].toast.description(), i == j);
        }
    }
}

TEST(NotchToast, EqualityFollowsEveryPayloadField)
{
    // NaN is unequal to itself, so two level toasts built from the same NaN must differ too.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each pair differs in at most one respect, which its text names. In the rounding pair, adding
    // 1e-16 moves 0.1 by about seven representable steps. The toasts must then be unequal, and
    // their descriptions must show enough digits to differ: 0.1 against 0.1000000000000001.
    struct Pair {
        const char* what;
        NotchToast a;
        NotchToast b;
        bool equal;
    } pairs[] = {
        {"same battery", NotchToast::battery(10), NotchToast::battery(10), true},
        {"battery percent", NotchToast::battery(10), NotchToast::battery(5), false},
        {"battery vs charging", NotchToast::battery(10), NotchToast::charging(10), false},
        {"capture video flag", NotchToast::capture(QUrl("file:///a.mov"), true),
         NotchToast::capture(QUrl("file:///a.mov"), false), false},
        {"bluetooth battery absent vs present", NotchToast::bluetooth("Pad", "keyboard", true),
         NotchToast::bluetooth("Pad", "keyboard", true, 40), false},
        {"bluetooth both absent", NotchToast::bluetooth("Pad", "keyboard", false),
         NotchToast::bluetooth("Pad", "keyboard", false), true},
        {"bluetooth symbol", NotchToast::bluetooth("Pad", "keyboard", true),
         NotchToast::bluetooth("Pad", "mouse", true), false},
        {"level kind", NotchToast::level(LK::volume, 0.5, false), NotchToast::level(LK::brightness, 0.5, false), false},
        {"level value", NotchToast::level(LK::volume, 0.5, false), NotchToast::level(LK::volume, 0.5625, false), false},
        {"level values a rounding apart", NotchToast::level(LK::volume, 0.1, false),
         NotchToast::level(LK::volume, 0.1 + 1e-16, false), false},
        {"level muted", NotchToast::level(LK::volume, 0.5, false), NotchToast::level(LK::volume, 0.5, true), false},
        {"level value not a number", NotchToast::level(LK::volume, nan, false),
         NotchToast::level(LK::volume, nan, false), false},
        {"display name", NotchToast::display("A", true), NotchToast::display("B", true), false},
        {"network wifi", NotchToast::network(true, true), NotchToast::network(true, false), false},
        {"unlocked", NotchToast::unlocked(), NotchToast::unlocked(), true},
        {"fully charged", NotchToast::fullyCharged(), NotchToast::fullyCharged(), true},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(p.a == p.b, p.equal);
        // Descriptions must agree with equality except for NaN, where the toasts are unequal but
        // their texts need not be. Toasts that are not levels are asked for their value too, and a
        // NaN from them would silently skip this check.
        if (!std::isnan(p.a.value())) {
            EXPECT_EQ(p.a.description() == p.b.description(), p.equal);
        }
    }
}

TEST(NotchToast, DescriptionsOfTextsCannotBeForged)
{
    // A name that spells out another payload's separators must still give its own key.
    const auto plain = NotchToast::bluetooth("A", "B", true);
    // The raw string's own delimiters drop out, so the name is A", symbol: "B with its inner
    // quotes kept.
    const auto forged = NotchToast::bluetooth(R"(A", symbol: "B)", "B", true);
    EXPECT_NE(plain.description(), forged.description());
    // The names end in one and in two backslashes, right before the closing quote, where careless
    // escaping would be most likely to blur them.
    EXPECT_NE(NotchToast::display(R"(x\)", true).description(), NotchToast::display(R"(x\\)", true).description());
}

TEST(NotchToast, LevelKindRoundTripsItsExactRawValue)
{
    EXPECT_EQ(NotchToast::levelKindFromString("volume"), LK::volume);
    EXPECT_EQ(NotchToast::levelKindFromString("brightness"), LK::brightness);
    // Parsing is case-sensitive, and unknown or empty text gives no value instead of falling back
    // to a default kind.
    EXPECT_EQ(NotchToast::levelKindFromString("Brightness"), std::nullopt);
    EXPECT_EQ(NotchToast::levelKindFromString(""), std::nullopt);
    EXPECT_EQ(NotchToast::toString(LK::brightness), "brightness");
}

TEST(NotchToast, ViewsReadTheCaseAndItsPayloadThroughTheGadget)
{
    // A gadget has no property() lookup by name as a QObject has, so the read goes through the
    // meta-object.
    const auto read = [](const NotchToast& toast, const char* name) {
        const QMetaObject& meta = NotchToast::staticMetaObject;
        const int index = meta.indexOfProperty(name);
        // An unknown name gives index -1 and then an invalid variant. Without this check a
        // misspelt name would pass where an invalid value is expected, as for the absent battery
        // below.
        EXPECT_GE(index, 0) << name;
        return meta.property(index).readOnGadget(&toast);
    };
    const auto buds = NotchToast::bluetooth("Buds", "earbuds", true, 80);
    EXPECT_EQ(read(buds, "kind").toString(), "bluetooth");
    EXPECT_EQ(read(buds, "name").toString(), "Buds");
    EXPECT_EQ(read(buds, "symbol").toString(), "earbuds");
    EXPECT_EQ(read(buds, "battery").toInt(), 80);
    // A missing battery reads as an invalid variant, not as 0, so a view can tell no reading from
    // an empty battery.
    EXPECT_FALSE(read(NotchToast::bluetooth("Buds", "earbuds", false), "battery").isValid());

    const auto level = NotchToast::level(LK::brightness, 0.25, false);
    // The kind reaches views as its text, not as an enum number.
    EXPECT_EQ(read(level, "levelKind").toString(), "brightness");
    EXPECT_DOUBLE_EQ(read(level, "value").toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(read(level, "displayTime").toDouble(), 1.6);

    const auto shot = NotchToast::capture(QUrl("file:///tmp/a.mov"), true);
    EXPECT_EQ(read(shot, "url").toUrl(), QUrl("file:///tmp/a.mov"));
    EXPECT_TRUE(read(shot, "video").toBool());
    EXPECT_EQ(read(NotchToast::display("Studio", false), "connected").toBool(), false);
    EXPECT_EQ(read(NotchToast::charging(77), "percent").toInt(), 77);
}

} // namespace
