/*
 * Checks the settings object against a real JSON file in a temporary folder. A test may write the
 * file first, then launch() builds a store and a Prefs on it, and the outcome is read back through
 * the properties, through the MotionTuning that Prefs was given, and through a second store opened
 * on the same file. The larger tests walk the properties through Qt's meta-object, so a newly
 * declared property is covered without being listed. The last two tests cover access from QML and
 * the location of the program's own file.
 */
#include "Base/Prefs.h"
#include "Base/MotionTuning.h"
#include "Platform/UserDefaults.h"

#include "FakeClock.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using Platform::UserDefaults;

namespace {
const QString kPages = QStringLiteral("pages");
// The full list in its default order; the comparisons below check the order as well as the names.
const QStringList kAllPages{QStringLiteral("music"),  QStringLiteral("timers"), QStringLiteral("calendar"),
                            QStringLiteral("agents"), QStringLiteral("files"),  QStringLiteral("windows"),
                            QStringLiteral("stats"),  QStringLiteral("mirror")};

// Gives each test its own folder, clock and MotionTuning, so nothing stored by one test reaches
// the next. launch() may be called repeatedly within a test to imitate restarts on the same file.
class PrefsTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without a usable
    // folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path() const { return m_dir.filePath(QStringLiteral("defaults.json")); }

    // Call this before launch(), which is when the values are picked up. WriteOnly truncates, so
    // each call replaces the whole file, and the contents are flushed when the QFile goes out of
    // scope.
    void store(const QByteArray& json) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    // A fresh store and Prefs on the file, as at a launch.
    Prefs& launch()
    {
        // The old Prefs was built on a reference to the old store, so it has to go before that
        // store is replaced.
        m_prefs.reset();
        m_defaults = std::make_unique<UserDefaults>(path(), m_clock);
        m_prefs = std::make_unique<Prefs>(*m_defaults, m_motion);
        return *m_prefs;
    }

    // What is on disk now, read by an independent store.
    UserDefaults onDisk() const { return UserDefaults(path(), m_clock); }

    // Members are destroyed in reverse order: Prefs first, then the store, the objects they were
    // given, and the folder last.
    QTemporaryDir m_dir;
    Testing::FakeClock m_clock;
    MotionTuning m_motion;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Prefs> m_prefs;
};
} // namespace

TEST_F(PrefsTest, FirstLaunchHasTheTableDefaults)
{
    const Prefs& p = launch();
    // Holds 38 properties. forcedStyle and pages are typed and checked separately below, which
    // makes the 40 that EveryPropertyStoresAndNotifiesOnChangeOnly counts.
    const QVariantMap expected{
        {QStringLiteral("hoverDelay"), 0.25},
        {QStringLiteral("showOnAllDisplays"), true},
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
        {QStringLiteral("swipeDistance"), 110.0},
        {QStringLiteral("swipeHold"), 0.22},
        {QStringLiteral("reverseSwipe"), false},
        {QStringLiteral("motionSpeed"), 1.0},
        {QStringLiteral("motionBounce"), 0.5},
        {QStringLiteral("showNotchArea"), false},
        {QStringLiteral("voiceSpeaks"), true},
        {QStringLiteral("liveMusic"), true},
        {QStringLiteral("liveTimer"), true},
        {QStringLiteral("liveAgents"), true},
        {QStringLiteral("liveCalendar"), true},
        {QStringLiteral("searchModel"), QStringLiteral("auto")},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // property() returns an invalid QVariant for a name that does not exist, so a renamed
        // property fails here too.
        EXPECT_EQ(p.property(it.key().toLatin1().constData()), it.value());
    }
    EXPECT_EQ(p.forcedStyle(), DisplayStyle::auto_);
    EXPECT_EQ(p.pages(), NotchPages::allCases());
    EXPECT_EQ(p.pageNames(), kAllPages);

    // 33 registered keys; the six without a registered default and "pages" are not among them.
    const QVariantMap registered = Prefs::registeredDefaults();
    // The 38 entries above less the six without a registered default are 32, and forcedStyle makes
    // 33.
    EXPECT_EQ(registered.size(), 33);
    for (const char* key :
         {"pages", "swipeDistance", "swipeHold", "reverseSwipe", "motionSpeed", "motionBounce", "showNotchArea"})
        EXPECT_FALSE(registered.contains(QString::fromLatin1(key))) << key;
    EXPECT_EQ(registered.value(QStringLiteral("forcedStyle")), QStringLiteral("auto"));

    // The one table of defaults is what a first launch reads, property by property.
    const QMetaObject* meta = p.metaObject();
    // Starting at propertyOffset() leaves out what QObject declares, such as objectName.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QString name = QString::fromLatin1(meta->property(i).name());
        if (name == kPages)
            continue;
        SCOPED_TRACE(name.toStdString());
        QVariant fresh = meta->property(i).read(&p);
        QVariant table = Prefs::defaultValue(name);
        ASSERT_TRUE(table.isValid());
        // The table may hold a value in another type than the property, so it is converted to the
        // property's type before the two are compared.
        ASSERT_TRUE(table.convert(fresh.metaType()));
        EXPECT_EQ(table, fresh);
    }

    // A first launch writes the list of known pages but neither the page list nor a default such
    // as hoverDelay. Defaults that stay out of the file cannot be mistaken for a choice of the
    // user.
    const UserDefaults disk = onDisk();
    EXPECT_FALSE(disk.contains(QStringLiteral("pages")));
    EXPECT_EQ(disk.stringList(QStringLiteral("knownPages")), kAllPages);
    EXPECT_FALSE(disk.contains(QStringLiteral("hoverDelay")));
}

// knownPages records which pages were already offered. This lets a launch tell a page the user
// removed, which stays out, from one that is new, which is appended to the stored list.
TEST_F(PrefsTest, PageListMergesPagesNotOfferedBefore)
{
    // The stored list of files and music after the merge: without knownPages only stats and mirror
    // count as new. They go to the end, while timers, calendar, agents and windows stay out
    // because they count as removed.
    const QStringList stats{QStringLiteral("files"), QStringLiteral("music"), QStringLiteral("stats"),
                            QStringLiteral("mirror")};
    const QStringList filesMusic{QStringLiteral("files"), QStringLiteral("music")};
    struct Case {
        const char* name;
        QByteArray stored;
        QStringList pages;
        // nullopt means that no list of strings can be read, either because the key is absent or
        // because it holds another type, as in the last case. An empty QStringList means that an
        // empty list is still stored.
        std::optional<QStringList> storedPagesAfter;
    };
    // Two outcomes are easy to confuse. When no usable name is left, all pages are shown but the
    // stored list stays as it was; when at least one is left, the cleaned and merged list is
    // written back. So stats, radio, music becomes stats, music, mirror, both in memory and on
    // disk.
    const Case cases[] = {
        {"nothing stored", "{}", kAllPages, std::nullopt},
        {"no knownPages: the two newest are added and written", R"({"pages": ["files", "music"]})", stats, stats},
        {"all known: kept as stored",
         R"({"pages": ["files", "music"], "knownPages": ["music","timers","calendar","agents","files","windows","stats","mirror"]})",
         filesMusic, filesMusic},
        {"only unknown names: all pages, nothing written", R"({"pages": ["radio", "tv"]})", kAllPages,
         QStringList{QStringLiteral("radio"), QStringLiteral("tv")}},
        {"empty list: all pages, nothing written", R"({"pages": []})", kAllPages, QStringList{}},
        {"unknown names dropped, order kept", R"({"pages": ["stats", "radio", "music"]})",
         QStringList{QStringLiteral("stats"), QStringLiteral("music"), QStringLiteral("mirror")},
         QStringList{QStringLiteral("stats"), QStringLiteral("music"), QStringLiteral("mirror")}},
        {"a page already in the list is not added twice",
         R"({"pages": ["mirror"], "knownPages": ["music","timers","calendar","agents","files","windows","stats"]})",
         QStringList{QStringLiteral("mirror")}, QStringList{QStringLiteral("mirror")}},
        {"not a list of strings reads as absent", R"({"pages": "music", "knownPages": 3})", kAllPages, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.stored);
        const Prefs& p = launch();
        EXPECT_EQ(p.pageNames(), c.pages);
        const UserDefaults disk = onDisk();
        EXPECT_EQ(disk.stringList(QStringLiteral("pages")), c.storedPagesAfter);
        // Whatever was stored before, even the number 3, a launch leaves the complete list here.
        EXPECT_EQ(disk.stringList(QStringLiteral("knownPages")), kAllPages);
    }
}

// What a property reads and what stays in the file are checked separately, because most unusable
// values are only replaced on reading. The hover delay of 0.12 is the one case whose key is
// removed.
TEST_F(PrefsTest, LaunchReadsAndCleansStoredValues)
{
    struct Case {
        const char* name;
        QByteArray stored;
        const char* property;
        QVariant reads;
        const char* key;
        // An invalid QVariant stands for a key that is absent from the file.
        QVariant storedAfter;
    };
    // Numbers convert between integer and floating point, but text and Booleans do not become
    // numbers. The integer 80 reads as 80.0, while the text "80" falls back to 110. The port
    // 50000.9 is cut to 50000, not rounded to 50001, and the file keeps the fraction.
    const Case cases[] = {
        {"hover delay 0.12 is removed", R"({"hoverDelay": 0.12})", "hoverDelay", 0.25, "hoverDelay", QVariant()},
        {"hover delay 0.13 is kept", R"({"hoverDelay": 0.13})", "hoverDelay", 0.13, "hoverDelay", 0.13},
        {"retired model reads auto, stays stored", R"({"searchModel": "gemini-2.0-flash"})", "searchModel",
         QStringLiteral("auto"), "searchModel", QStringLiteral("gemini-2.0-flash")},
        {"retired latest", R"({"searchModel": "gemini-flash-latest"})", "searchModel", QStringLiteral("auto"),
         "searchModel", QStringLiteral("gemini-flash-latest")},
        {"retired 2.5", R"({"searchModel": "gemini-2.5-flash"})", "searchModel", QStringLiteral("auto"), "searchModel",
         QStringLiteral("gemini-2.5-flash")},
        {"current model kept", R"({"searchModel": "gemini-3-pro"})", "searchModel", QStringLiteral("gemini-3-pro"),
         "searchModel", QStringLiteral("gemini-3-pro")},
        {"unknown style reads auto", R"({"forcedStyle": "round"})", "forcedStyle", QStringLiteral("auto"),
         "forcedStyle", QStringLiteral("round")},
        {"pill style", R"({"forcedStyle": "pill"})", "forcedStyle", QStringLiteral("pill"), "forcedStyle",
         QStringLiteral("pill")},
        {"swipe distance stored as an integer", R"({"swipeDistance": 80})", "swipeDistance", 80.0, "swipeDistance",
         80LL},
        {"swipe distance stored as text falls back", R"({"swipeDistance": "80"})", "swipeDistance", 110.0,
         "swipeDistance", QStringLiteral("80")},
        {"motion speed stored as a Boolean falls back", R"({"motionSpeed": true})", "motionSpeed", 1.0, "motionSpeed",
         true},
        {"port read as an integer", R"({"agentPort": 50000.9})", "agentPort", 50000, "agentPort", 50000.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.stored);
        const Prefs& p = launch();
        EXPECT_EQ(p.property(c.property), c.reads);
        EXPECT_EQ(onDisk().value(QString::fromLatin1(c.key)), c.storedAfter);
    }
}

TEST_F(PrefsTest, StoredMotionFactorsReachMotionTuningAtLaunch)
{
    // A bounce of 0 is a real stored value and must not be taken for a missing one, which would
    // give 0.5.
    store(R"({"motionSpeed": 1.5, "motionBounce": 0})");
    launch();
    EXPECT_DOUBLE_EQ(m_motion.speed(), 1.5);
    EXPECT_DOUBLE_EQ(m_motion.bounce(), 0.0);
}

// Every property: a changed value notifies once, is stored under the property's own name and
// is what the next launch reads; writing the same value again does nothing.
TEST_F(PrefsTest, EveryPropertyStoresAndNotifiesOnChangeOnly)
{
    Prefs& p = launch();
    const QMetaObject* meta = p.metaObject();
    int checked = 0;
    // All changes go to the same Prefs and file, so they pile up over the loop; each pass compares
    // only its own property.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        SCOPED_TRACE(property.name());
        const QVariant before = property.read(&p);
        QVariant changed;
        // An invented name such as "auto-x" would not do here, since an unknown style reads as
        // auto, the value it already has.
        if (qstrcmp(property.name(), "forcedStyle") == 0)
            changed = QStringLiteral("notch");
        else if (before.typeId() == QMetaType::Bool)
            changed = !before.toBool();
        else if (before.typeId() == QMetaType::Double)
            changed = before.toDouble() + 1.5;
        else if (before.typeId() == QMetaType::Int)
            changed = before.toInt() + 1;
        else if (before.typeId() == QMetaType::QString)
            changed = before.toString() + QStringLiteral("-x");
        else if (before.typeId() == QMetaType::QStringList)
            changed = QStringList{QStringLiteral("mirror"), QStringLiteral("music")};
        // A property of a type without a branch above leaves this invalid and stops the test, so a
        // new type needs its own branch.
        ASSERT_TRUE(changed.isValid()) << before.typeName();

        QSignalSpy spy(&p, property.notifySignal());
        ASSERT_TRUE(property.write(&p, changed));
        EXPECT_EQ(spy.count(), 1);
        // The second write succeeds as well, but the count stays at 1 because the value is the
        // same.
        EXPECT_TRUE(property.write(&p, changed));
        EXPECT_EQ(spy.count(), 1);

        EXPECT_TRUE(onDisk().contains(QString::fromLatin1(property.name())));
        // The relaunched Prefs gets its own store and MotionTuning, so the value can reach it only
        // through the file.
        UserDefaults disk(path(), m_clock);
        MotionTuning motion;
        Prefs relaunched(disk, motion);
        EXPECT_EQ(property.read(&relaunched), property.read(&p));
        ++checked;
    }
    // Guards against a loop that silently covers less; adding or removing a property means
    // changing this number.
    EXPECT_EQ(checked, 40);
}

TEST_F(PrefsTest, StoredFormsOfTypedProperties)
{
    Prefs& p = launch();
    p.setForcedStyle(DisplayStyle::pill);
    p.setAgentPort(50123);
    p.setPages({NotchPage::stats, NotchPage::music});
    p.setWindowGap(12.0);
    // Replaces the list set by setPages() above. The unknown "radio" is dropped before storing, so
    // the file and pages() both hold files and agents.
    p.setPageNames({QStringLiteral("files"), QStringLiteral("radio"), QStringLiteral("agents")});

    const UserDefaults disk = onDisk();
    EXPECT_EQ(disk.value(QStringLiteral("forcedStyle")), QStringLiteral("pill"));
    EXPECT_EQ(disk.value(QStringLiteral("agentPort")), QVariant(50123LL));
    // The type is checked because QVariant's equality would also accept the integer 12 for 12.0.
    EXPECT_EQ(disk.value(QStringLiteral("windowGap")).typeId(), QMetaType::Double);
    EXPECT_EQ(disk.stringList(QStringLiteral("pages")),
              QStringList({QStringLiteral("files"), QStringLiteral("agents")}));
    EXPECT_EQ(p.pages(), QList<NotchPage>({NotchPage::files, NotchPage::agents}));
}

TEST_F(PrefsTest, WritingMotionFactorsSetsMotionTuning)
{
    Prefs& p = launch();
    p.setMotionSpeed(2.0);
    p.setMotionBounce(0.1);
    EXPECT_DOUBLE_EQ(m_motion.speed(), 2.0);
    EXPECT_DOUBLE_EQ(m_motion.bounce(), 0.1);
    EXPECT_EQ(onDisk().value(QStringLiteral("motionSpeed")), QVariant(2.0));
    // No clamping: ranges belong to the controls.
    p.setMotionSpeed(-4.0);
    EXPECT_DOUBLE_EQ(m_motion.speed(), -4.0);
}

TEST_F(PrefsTest, TheViewsReadAndWriteTheInstanceTheirEngineWasGiven)
{
    Prefs& prefs = launch();
    // The default is true, so a view bound to any other fresh instance would show true and fail
    // below.
    prefs.setHaptics(false);
    Testing::ViewHarness view;
    view.provide(prefs);
    QQuickItem* root = view.load(R"(
        Item {
            property bool haptics: Prefs.haptics
            property var pages: Prefs.pages
            property bool pill: Prefs.forcedStyle === "pill"
        })");
    ASSERT_TRUE(root) << view.errors().toStdString();

    EXPECT_EQ(root->property("haptics"), QVariant(false));
    EXPECT_EQ(root->property("pages").toStringList(), prefs.pageNames());
    // Evaluated in the root's own context, so that the name Prefs resolves as it does for the
    // bindings in the snippet.
    QQmlExpression write(qmlContext(root), root, QStringLiteral("Prefs.forcedStyle = \"pill\""));
    write.evaluate();
    ASSERT_FALSE(write.hasError()) << write.error().toString().toStdString();
    EXPECT_EQ(prefs.forcedStyle(), DisplayStyle::pill);
    // The binding has followed the change notification, so the write went from QML through Prefs
    // and back to the view.
    EXPECT_TRUE(root->property("pill").toBool());
    EXPECT_EQ(onDisk().value(QStringLiteral("forcedStyle")), QStringLiteral("pill"));
}

TEST(PrefsFile, TheProgramsStoreIsInTheConfigFolder)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // The variable belongs to the whole process and has to be put back for later tests. A null
    // result means it was not set at all, which the end of the test tells apart from set but
    // empty.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // A failed EXPECT lets the test go on, so the variable is restored in that case too.
    EXPECT_EQ(Platform::UserDefaults::standardPath(), config.path() + QStringLiteral("/quillmere/defaults.json"));
    if (old.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", old);
}
