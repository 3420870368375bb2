/*
 * Runs the key store against a real gnome-keyring-daemon on a private bus, from KeyFile's read and
 * write down to the items the keyring holds. A global environment starts the bus and the daemon
 * once; each test then gets a new KeychainSecretStore and KeyFile with an empty legacy folder, and
 * blanks both key names afterwards because the keyring outlives it. The helpers turn callbacks
 * into returned values by running the event loop until the answer comes. The test that locks the
 * keyring has to stay last, since nothing here unlocks it again.
 */
#include "Platform/KeyFile.h"
#include "Platform/KeychainSecretStore.h"

#include "LogCount.h"
#include "PrivateBus.h"
#include "XdgFixture.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Platform::KeyFile;
using Status = Platform::SecretStore::Status;

const QString kService = QStringLiteral("org.quillmere.Quillmere");

// GNOME Keyring on a bus of this binary's own. libsecret reads the bus address from the
// environment once per process, so the keyring lives as long as the process; each test
// cleans up what it stores.
class KeyringEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        bus = std::make_unique<Testing::PrivateBus>();
        // Without a bus the keyring pointer stays null, which the fixture turns into a skip
        // instead of a failure.
        if (!bus->isRunning())
            return;
        // Has to come before the first secret call of the process, since libsecret would otherwise
        // keep the address it found in the environment earlier.
        bus->becomeSessionBus();
        keyring = std::make_unique<Testing::KeyringDaemon>(*bus);
    }
    void TearDown() override
    {
        // The daemon was started on this bus, so it goes first and the bus after it.
        keyring.reset();
        bus.reset();
    }
    // Static so that the fixture can reach both without a pointer to the environment object, which
    // gtest owns.
    static inline std::unique_ptr<Testing::PrivateBus> bus;
    static inline std::unique_ptr<Testing::KeyringDaemon> keyring;
};
// Registered during static initialisation, before the tests run. gtest takes ownership of the
// object and deletes it.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new KeyringEnvironment);

// Starts out as failed and unanswered, so a call that times out cannot pass for Done, NotFound or
// Locked.
struct Outcome {
    Status status = Status::Failed;
    QString text;
    bool answered = false;
};

class SecretService : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!KeyringEnvironment::keyring || !KeyringEnvironment::keyring->isRunning())
            GTEST_SKIP() << "gnome-keyring-daemon did not start on a private bus";
        store = std::make_unique<Platform::KeychainSecretStore>(kService, KeyringEnvironment::bus->connection());
        keys = std::make_unique<KeyFile>(*store, legacy.path());
    }
    void TearDown() override
    {
        // gtest calls TearDown even after a skip in SetUp, when keys was never made. The locked
        // test also leaves it null on purpose.
        if (keys) {
            // Writing an empty value removes the key, so the next test starts with NotFound for
            // both names.
            write("", KeyFile::kGemini);
            write("", KeyFile::kTavily);
        }
    }

    Outcome read(const QString& name)
    {
        Outcome out;
        // The answer may come later through the event loop, so the wait below keeps it running.
        // Assigning the whole Outcome sets answered together with the status and the text.
        keys->read(name, &context, [&](Status status, const QString& key) { out = {status, key, true}; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return out.answered; }, 20000));
        return out;
    }
    Outcome write(const QString& value, const QString& name)
    {
        Outcome out;
        keys->write(value, name, &context, [&](Status status) { out = {status, {}, true}; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return out.answered; }, 20000));
        return out;
    }
    // What the keyring itself holds for a name, read past our key store.
    Outcome stored(const QString& name)
    {
        Outcome out;
        // Uses the same name but skips KeyFile, so the text comes back without trimming and no
        // legacy file is consulted.
        store->read(name, &context, [&](Status status, const QString& secret) { out = {status, secret, true}; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return out.answered; }, 20000));
        return out;
    }

    QObject context;
    QTemporaryDir legacy;
    // Declared before keys because KeyFile is built on *store; members are destroyed in reverse
    // order, so keys goes first.
    std::unique_ptr<Platform::KeychainSecretStore> store;
    std::unique_ptr<KeyFile> keys;
};

TEST_F(SecretService, KeysRoundTripAndNeverReachAFileOrTheLog)
{
    const QString first = QStringLiteral("AIza-first-9c1e");
    const QString second = QStringLiteral("AIza-second-51bd");
    EXPECT_EQ(read(KeyFile::kGemini).status, Status::NotFound);
    EXPECT_EQ(write(first, KeyFile::kGemini).status, Status::Done);
    // Writing the same name twice must replace the value: the read below has to give the second
    // key.
    EXPECT_EQ(write(second, KeyFile::kGemini).status, Status::Done);
    const Outcome got = read(KeyFile::kGemini);
    EXPECT_EQ(got.status, Status::Done);
    EXPECT_EQ(got.text, second);
    EXPECT_EQ(read(KeyFile::kTavily).status, Status::NotFound);

    // Kept exactly as given, one item for the name.
    EXPECT_EQ(write(QStringLiteral(" padded \n"), KeyFile::kTavily).status, Status::Done);
    // The padding survives in the keyring and is removed on reading: " padded \n" is stored,
    // KeyFile::read gives "padded".
    EXPECT_EQ(stored(KeyFile::kTavily).text, " padded \n");
    EXPECT_EQ(read(KeyFile::kTavily).text, "padded");

    // The keyring keeps its files encrypted; neither they, our folders nor the log hold a key.
    for (const QString& root : {KeyringEnvironment::keyring->root(), legacy.path()}) {
        // Hidden files have to be asked for, otherwise names that start with a dot would be left
        // out of the search.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            EXPECT_FALSE(bytes.contains(first.toUtf8()) || bytes.contains(second.toUtf8())) << file.fileName().toStdString();
        }
    }
    EXPECT_EQ(Testing::logCount(first) + Testing::logCount(second), 0);

    EXPECT_EQ(write("", KeyFile::kGemini).status, Status::Done);
    EXPECT_EQ(read(KeyFile::kGemini).status, Status::NotFound);
    EXPECT_EQ(stored(KeyFile::kGemini).status, Status::NotFound);
    // Removing a key that is already gone still answers Done, not NotFound, so clearing can be
    // repeated.
    EXPECT_EQ(write("", KeyFile::kGemini).status, Status::Done);
}

TEST_F(SecretService, ALegacyKeyFileMovesIntoTheKeyring)
{
    QFile file(legacy.path() + "/tavily-key");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("tvly-legacy-3e8d\n");
    // Closing flushes the text to disk before the read below looks for it.
    file.close();

    // One read does the whole move: it finds nothing in the keyring, takes the text from the file
    // without its newline, stores it and deletes the file. The checks below follow those effects.
    const Outcome got = read(KeyFile::kTavily);
    EXPECT_EQ(got.status, Status::Done);
    EXPECT_EQ(got.text, "tvly-legacy-3e8d");
    EXPECT_FALSE(QFile::exists(file.fileName()));
    EXPECT_EQ(stored(KeyFile::kTavily).text, "tvly-legacy-3e8d");
}

// Runs last: the keyring stays locked for the rest of the process.
TEST_F(SecretService, ALockedKeyringReadsAsLockedAndTakesNothing)
{
    // A key has to exist before the lock, so that Locked below is the answer for a key that is
    // really there.
    ASSERT_EQ(write(QStringLiteral("AIza-locked-0b7c"), KeyFile::kGemini).status, Status::Done);
    QDBusMessage lock = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                                       QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"),
                                                       QStringLiteral("Lock"));
    lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/collection/login")});
    const QDBusMessage locked = KeyringEnvironment::bus->connection().call(lock);
    // If the lock was refused the keyring is still open and the checks below would mean nothing,
    // so the test stops here.
    ASSERT_NE(locked.type(), QDBusMessage::ErrorMessage) << locked.errorMessage().toStdString();

    // The key is there but out of reach, and a missing one cannot be told from it.
    const Outcome gemini = read(KeyFile::kGemini);
    EXPECT_EQ(gemini.status, Status::Locked);
    EXPECT_TRUE(gemini.text.isEmpty());
    EXPECT_EQ(read(KeyFile::kTavily).status, Status::Locked);
    EXPECT_GE(Testing::logCount("Cannot read the key \"gemini-key\" because the keyring is locked"), 1);

    // Nothing can be stored; a legacy file stays where it is.
    QFile file(legacy.path() + "/tavily-key");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("tvly-kept");
    file.close();
    // The refused write must not cost the user the old key: the file is neither deleted nor
    // overwritten.
    EXPECT_EQ(write(QStringLiteral("tvly-new"), KeyFile::kTavily).status, Status::Locked);
    EXPECT_TRUE(QFile::exists(file.fileName()));
    // The same name read as Locked above, before the file existed. With the file there its text is
    // the answer, and the file stays because it cannot be moved into a locked keyring.
    EXPECT_EQ(read(KeyFile::kTavily).text, "tvly-kept");
    EXPECT_TRUE(QFile::exists(file.fileName()));
    // Makes TearDown skip its two clearing writes, which a locked keyring would refuse.
    keys.reset();
}

} // namespace
