/*
 * Checks how KeyFile keeps two named API keys in a secret store and moves keys left as plain files
 * in a legacy folder into that store. Most tests join a KeyFile to a fake store and a temporary
 * legacy folder, call it through readKey and writeKey, which wait for the callback and return its
 * answer, and then look at both places. The last test uses the real KeychainSecretStore on a
 * private D-Bus bus. That bus has to become the session bus before libsecret first reads the
 * environment, so a global test environment starts it ahead of the tests.
 */
#include "Platform/KeyFile.h"
#include "Platform/KeychainSecretStore.h"

#include "FakeSecretStore.h"
#include "LogCount.h"
#include "PrivateBus.h"
#include "XdgFixture.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Platform::KeyFile;
using Status = Platform::SecretStore::Status;

// The whole binary talks to a bus of its own with no keyring on it, so libsecret (which
// reads the environment once) finds no Secret Service to start.
class EmptyBusEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        bus = std::make_unique<Testing::PrivateBus>();
        // A daemon that does not start fails nothing here, because only the last test needs the
        // bus and asserts that it runs.
        if (bus->isRunning())
            bus->becomeSessionBus();
    }
    // Resetting here ends the bus while the test program is still in order, not during the
    // destruction of static objects.
    void TearDown() override { bus.reset(); }
    // Static because googletest owns the environment object, while the last test has to reach the
    // bus by the class name.
    static inline std::unique_ptr<Testing::PrivateBus> bus;
};
// Registration has to happen before RUN_ALL_TESTS, so it runs as the initialiser of a static
// variable that nothing reads. Googletest takes ownership of the pointer and deletes it.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new EmptyBusEnvironment);

// Status starts as Failed, which some tests expect as a real answer, so `answered` tells an answer
// from a timeout.
struct Outcome {
    Status status = Status::Failed;
    QString key;
    bool answered = false;
};

// Runs the event loop until the answer arrives, at most 10 seconds. The callback writes to a local
// variable by reference, so `context` is declared after `out`: it is destroyed first, and an
// answer that comes after a timeout is dropped with it.
Outcome readKey(KeyFile& keys, const QString& name)
{
    Outcome out;
    QObject context;
    keys.read(name, &context, [&](Status status, const QString& key) { out = {status, key, true}; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return out.answered; }, 10000));
    return out;
}

// Works like readKey, but a write answers with a status alone, so the key of the outcome stays
// empty.
Outcome writeKey(KeyFile& keys, const QString& value, const QString& name)
{
    Outcome out;
    QObject context;
    keys.write(value, name, &context, [&](Status status) { out = {status, {}, true}; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return out.answered; }, 10000));
    return out;
}

// A folder for the old key files, one file per key and named like the key. It is deleted together
// with the object.
struct LegacyFolder {
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    // The assertion needs a function returning void, and when it fails it leaves only this
    // function, not the calling test.
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray contents(const QString& name) const
    {
        QFile file(path(name));
        // The marker keeps a file that is gone apart from one that exists but is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST(KeyFile, StoresReplacesAndRemovesKeys)
{
    Testing::FakeSecretStore store;
    LegacyFolder legacy;
    KeyFile keys(store, legacy.dir.path());

    EXPECT_EQ(writeKey(keys, "AIza-first", KeyFile::kGemini).status, Status::Done);
    EXPECT_EQ(writeKey(keys, "AIza-second", KeyFile::kGemini).status, Status::Done);
    // Comparing the whole map also shows that the second write replaced the first value and left
    // no other item.
    EXPECT_EQ(store.items, (QHash<QString, QString>{{"gemini-key", "AIza-second"}}));
    EXPECT_EQ(readKey(keys, KeyFile::kGemini).key, "AIza-second");
    EXPECT_EQ(readKey(keys, KeyFile::kTavily).status, Status::NotFound);

    // Stored as given; a key of spaces is kept but reads as no key.
    EXPECT_EQ(writeKey(keys, "   ", KeyFile::kTavily).status, Status::Done);
    EXPECT_EQ(store.items.value("tavily-key"), "   ");
    const Outcome spaces = readKey(keys, KeyFile::kTavily);
    EXPECT_EQ(spaces.status, Status::NotFound);
    EXPECT_TRUE(spaces.key.isEmpty());

    // The empty value removes the item and any legacy file; removing nothing is no error.
    legacy.put("gemini-key", "old");
    EXPECT_EQ(writeKey(keys, "", KeyFile::kGemini).status, Status::Done);
    EXPECT_FALSE(store.items.contains("gemini-key"));
    EXPECT_FALSE(QFile::exists(legacy.path("gemini-key")));
    EXPECT_EQ(readKey(keys, KeyFile::kGemini).status, Status::NotFound);
    EXPECT_EQ(writeKey(keys, "", KeyFile::kGemini).status, Status::Done);

    // Only the program's two keys: no other name reaches the keyring or a file.
    store.reads = 0;
    EXPECT_EQ(readKey(keys, "../token").status, Status::Failed);
    EXPECT_EQ(writeKey(keys, "x", "../token").status, Status::Failed);
    // A count of zero shows that the name was refused before the store was asked, not looked up
    // and missed.
    EXPECT_EQ(store.reads, 0);
    // The one item left is the "tavily-key" of spaces, since "gemini-key" was removed above.
    EXPECT_EQ(store.items.size(), 1);
}

TEST(KeyFile, LegacyFilesMoveIntoTheKeyring)
{
    // Each case gives the file and the item before one read, then the answer and both places after
    // it. For example, "sk-abc\n" with an empty store answers "sk-abc", deletes the file and
    // stores the trimmed text. A file without a usable key stays byte for byte as it was and
    // stores nothing.
    struct Case {
        const char* name;
        QByteArray file;
        std::optional<QString> stored;  // what the keyring holds before
        Status status;
        QString key;
        QByteArray fileAfter;
        std::optional<QString> storedAfter;
    };
    const Case cases[] = {
        {"trailing line break", "sk-abc\n", {}, Status::Done, "sk-abc", "<missing>", QString("sk-abc")},
        {"spaces around", "  \tsk-abc \r\n", {}, Status::Done, "sk-abc", "<missing>", QString("sk-abc")},
        {"only white space", " \n\t", {}, Status::NotFound, "", " \n\t", {}},
        {"not UTF-8", "sk-\xff\xfe", {}, Status::NotFound, "", "sk-\xff\xfe", {}},
        {"the item wins", "from-file", QString("from-store"), Status::Done, "from-store", "from-file", QString("from-store")},
        {"an item of spaces still wins", "from-file", QString("  "), Status::NotFound, "", "from-file", QString("  ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Store and folder are new for each case, so a key moved by one case cannot answer the
        // next.
        Testing::FakeSecretStore store;
        LegacyFolder legacy;
        legacy.put("tavily-key", c.file);
        if (c.stored)
            store.items.insert("tavily-key", *c.stored);
        KeyFile keys(store, legacy.dir.path());
        const Outcome read = readKey(keys, KeyFile::kTavily);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.key, c.key);
        EXPECT_EQ(legacy.contents("tavily-key"), c.fileAfter);
        // Wrapping the value in an optional keeps a missing item apart from an item with an empty
        // value.
        EXPECT_EQ(store.items.contains("tavily-key") ? std::optional(store.items.value("tavily-key")) : std::nullopt,
                  c.storedAfter);
    }
}

TEST(KeyFile, AKeyringThatCannotHelpLosesNothing)
{
    for (const Status failure : {Status::Unavailable, Status::Locked, Status::Failed}) {
        SCOPED_TRACE(int(failure));
        Testing::FakeSecretStore store;
        store.status = failure;
        LegacyFolder legacy;
        KeyFile keys(store, legacy.dir.path());

        // Nothing stored anywhere, and the caller learns why.
        EXPECT_EQ(writeKey(keys, "sk-new", KeyFile::kGemini).status, failure);
        EXPECT_TRUE(store.items.isEmpty());
        EXPECT_TRUE(QDir(legacy.dir.path()).isEmpty());
        // With no legacy file to fall back on, the store's own failure is passed on. NotFound
        // would wrongly say that no key exists.
        EXPECT_EQ(readKey(keys, KeyFile::kGemini).status, failure);

        // A key still in its old file is read, and the file stays until the keyring takes it.
        legacy.put("gemini-key", "sk-old\n");
        EXPECT_EQ(writeKey(keys, "sk-new", KeyFile::kGemini).status, failure);
        EXPECT_EQ(legacy.contents("gemini-key"), "sk-old\n");
        const Outcome read = readKey(keys, KeyFile::kGemini);
        // The old file answers although the store fails, and it gives the old key because the
        // write of "sk-new" was refused.
        EXPECT_EQ(read.status, Status::Done);
        EXPECT_EQ(read.key, "sk-old");
        EXPECT_EQ(legacy.contents("gemini-key"), "sk-old\n");

        // Once the store works again, a plain read is enough to finish the move: the key goes into
        // the store and the file goes away.
        store.status = Status::Done;
        EXPECT_EQ(readKey(keys, KeyFile::kGemini).key, "sk-old");
        EXPECT_FALSE(QFile::exists(legacy.path("gemini-key")));
        EXPECT_EQ(store.items.value("gemini-key"), "sk-old");
    }
    EXPECT_TRUE(KeyFile::failureText(Status::Done).isEmpty());
    EXPECT_TRUE(KeyFile::failureText(Status::Unavailable).contains("no keyring is running"));
    EXPECT_TRUE(KeyFile::failureText(Status::Locked).contains("locked"));
}

TEST(KeyFile, AnswersGoNowhereOnceTheCallerIsGone)
{
    Testing::FakeSecretStore store;
    // Held answers wait until answerAll, which leaves time for a caller to disappear between
    // request and answer.
    store.held = true;
    LegacyFolder legacy;
    KeyFile keys(store, legacy.dir.path());
    int answers = 0;
    {
        QObject gone;
        keys.read(KeyFile::kGemini, &gone, [&](Status, const QString&) { ++answers; });
        keys.write("sk", KeyFile::kGemini, &gone, [&](Status) { ++answers; });
    }
    QObject alive;
    keys.read(KeyFile::kGemini, &alive, [&](Status, const QString&) { ++answers; });
    store.answerAll();
    // Three requests were made, but two had `gone` as their context, so only the read for `alive`
    // is answered.
    EXPECT_EQ(answers, 1);
    // Losing the caller silences the answer to the write but does not undo the write.
    EXPECT_EQ(store.items.value("gemini-key"), "sk");
}

TEST(KeychainSecretStore, WithoutAKeyringNothingIsStoredAnywhere)
{
    ASSERT_TRUE(EmptyBusEnvironment::bus && EmptyBusEnvironment::bus->isRunning()) << "dbus-daemon did not start";
    // Everything this process might write for the user lands in a home of the test's.
    QTemporaryDir home;
    EnvGuard homeVar("HOME", home.path().toUtf8());
    EnvGuard config("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    EnvGuard data("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    EnvGuard state("XDG_STATE_HOME", (home.path() + "/state").toUtf8());
    LegacyFolder legacy;
    Platform::KeychainSecretStore store(QStringLiteral("org.quillmere.Quillmere"), EmptyBusEnvironment::bus->connection());
    KeyFile keys(store, legacy.dir.path());

    // An unusual value, so that finding it in a file or in the log can only mean that it leaked.
    const QString secret = QStringLiteral("sk-never-written-7f3a");
    EXPECT_EQ(writeKey(keys, secret, KeyFile::kGemini).status, Status::Unavailable);
    EXPECT_EQ(readKey(keys, KeyFile::kGemini).status, Status::Unavailable);
    // Removal needs the keyring as well, so it reports Unavailable instead of claiming that the
    // key is gone.
    EXPECT_EQ(writeKey(keys, "", KeyFile::kGemini).status, Status::Unavailable);
    // This also proves that logCount sees the messages of this test, which gives the count of zero
    // at the end its meaning.
    EXPECT_GE(Testing::logCount("Cannot store the key \"gemini-key\" because no keyring is running"), 1);

    // Not in the legacy folder, the home folder, the configuration or the log.
    for (const QString& root : {legacy.dir.path(), home.path()}) {
        // Hidden files are included because a configuration folder or a temporary file may start
        // with a dot.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly)) {
                EXPECT_FALSE(file.readAll().contains(secret.toUtf8())) << file.fileName().toStdString();
            }
        }
    }
    EXPECT_EQ(Testing::logCount(secret), 0);
}

} // namespace
