/*
 * Exercises UserDefaults, a key and value store kept as one JSON object in a file, through real
 * files in a temporary folder. The tests write through one instance and read through a second, or
 * put raw bytes in place first, so that what is checked has passed through the disk. They cover
 * value types, conversions in the getters, registered defaults and the replacing of the file on a
 * write. The rest is about trouble: files that cannot be read are moved aside under a name made
 * from the clock, and a write that fails leaves the old file as it was.
 */
#include "Platform/UserDefaults.h"
#include "FakeClock.h"
#include "Platform/Log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using Platform::UserDefaults;

namespace {
// Gives a test its own folder and clock, and points XDG_STATE_HOME into that folder so that state
// files stay out of the user's own.
class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldState = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", m_dir.filePath(QStringLiteral("state")).toUtf8());
    }
    void TearDown() override { qputenv("XDG_STATE_HOME", m_oldState); }

    // SetUp does not make the config folder. A test that begins with setValue therefore also
    // relies on UserDefaults creating it.
    QString path() const { return m_dir.filePath(QStringLiteral("config/defaults.json")); }

    // Replaces whatever the file held, as WriteOnly truncates. The bytes are flushed when the
    // QFile goes out of scope, so the file is complete once this returns.
    void writeFile(const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Returns an empty array for a file that cannot be opened as well as for an empty one.
    QByteArray readFile(const QString& name) const
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Hidden files are listed too, so a leftover temporary file shows up even if its name starts
    // with a dot. Sorting by name makes the list fit for a direct comparison.
    QStringList folderEntries() const
    {
        return QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir m_dir;
    Testing::FakeClock m_clock;
    QByteArray m_oldState;
};
} // namespace

TEST_F(UserDefaultsTest, ValuesKeepTheirTypeAcrossAReload)
{
    const QVariantMap nested{{QStringLiteral("n"), 1}, {QStringLiteral("s"), QStringLiteral("x")}};
    struct Case {
        const char* key;
        QVariant value;
        // The type after a reload can differ from the one stored: an int comes back as LongLong
        // and a QStringList as QVariantList. A double stays a double even when whole, so 2.0 must
        // not turn into an integer.
        QMetaType::Type readBackType;
    };
    const Case cases[] = {
        {"flag", true, QMetaType::Bool},
        {"port", 47821, QMetaType::LongLong},
        {"whole", 2.0, QMetaType::Double},
        {"gap", 0.12, QMetaType::Double},
        {"name", QStringLiteral("compact"), QMetaType::QString},
        {"list", QStringList{QStringLiteral("files"), QStringLiteral("music")}, QMetaType::QVariantList},
        {"map", nested, QMetaType::QVariantMap},
    };
    {
        // The writer is gone before the second instance is made, so the values below can come from
        // nowhere but the file.
        UserDefaults d(path(), m_clock);
        for (const Case& c : cases)
            d.setValue(QString::fromLatin1(c.key), c.value);
    }
    UserDefaults reread(path(), m_clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QVariant value = reread.value(QString::fromLatin1(c.key));
        EXPECT_EQ(value.typeId(), int(c.readBackType));
        // To QVariant a QStringList and a QVariantList are different types, so lists are compared
        // as strings. Plain numbers of different types compare by value, so the int 47821 equals
        // the LongLong read back.
        if (c.value.typeId() == QMetaType::QStringList)
            EXPECT_EQ(value.toStringList(), c.value.toStringList());
        else if (c.value.typeId() == QMetaType::QVariantMap)
            EXPECT_EQ(value.toMap(), nested);
        else
            EXPECT_EQ(value, c.value);
    }
    EXPECT_TRUE(reread.hasNumber(QStringLiteral("whole")));
    // A stored bool is not a number here, although the typed getters would turn it into 0 or 1.
    EXPECT_FALSE(reread.hasNumber(QStringLiteral("flag")));
}

TEST_F(UserDefaultsTest, TypedGettersReadStoredValues)
{
    writeFile(R"({"t": true, "zero": 0, "half": 1.5, "yes": "YES", "num": "12", "word": "pill",
                  "neg": -3.7, "strs": ["a", "b"], "mixed": ["a", 1], "obj": {"a": 1}})");
    const UserDefaults d(path(), m_clock);
    struct Case {
        const char* key;
        bool b;
        double dbl;
        qint64 integer;
        std::optional<QString> text;
        bool number;
    };
    // The getters convert on their own terms. Fractions are cut towards zero, so 1.5 gives 1 and
    // -3.7 gives -3. "YES" is true but 0 as a number, while "12" is 12 as a number but false.
    // hasNumber goes by the stored type, so the string "12" does not count. Bools, objects and
    // absent keys have no text.
    const Case cases[] = {
        {"t", true, 1.0, 1, std::nullopt, false},
        {"zero", false, 0.0, 0, QStringLiteral("0"), true},
        {"half", true, 1.5, 1, QStringLiteral("1.5"), true},
        {"yes", true, 0.0, 0, QStringLiteral("YES"), false},
        {"num", false, 12.0, 12, QStringLiteral("12"), false},
        {"word", false, 0.0, 0, QStringLiteral("pill"), false},
        {"neg", true, -3.7, -3, QStringLiteral("-3.7"), true},
        {"obj", false, 0.0, 0, std::nullopt, false},
        {"absent", false, 0.0, 0, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(d.boolValue(key), c.b);
        EXPECT_DOUBLE_EQ(d.doubleValue(key), c.dbl);
        EXPECT_EQ(d.integerValue(key), c.integer);
        EXPECT_EQ(d.stringValue(key), c.text);
        EXPECT_EQ(d.hasNumber(key), c.number);
    }
    EXPECT_EQ(d.stringList(QStringLiteral("strs")), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // One element that is not a string makes the whole list unavailable; the strings in it are not
    // picked out.
    EXPECT_EQ(d.stringList(QStringLiteral("mixed")), std::nullopt);
    EXPECT_EQ(d.stringList(QStringLiteral("word")), std::nullopt);
    EXPECT_EQ(d.stringList(QStringLiteral("absent")), std::nullopt);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerButAreNeverWritten)
{
    UserDefaults d(path(), m_clock);
    d.registerDefaults({{QStringLiteral("haptics"), true}, {QStringLiteral("hoverDelay"), 0.25}});
    EXPECT_TRUE(d.boolValue(QStringLiteral("haptics")));
    // contains() answers for stored values alone, so a key with just a registered default is not
    // contained.
    EXPECT_FALSE(d.contains(QStringLiteral("haptics")));
    EXPECT_FALSE(QFile::exists(path()));

    d.setValue(QStringLiteral("hoverDelay"), 0.5);
    EXPECT_DOUBLE_EQ(d.doubleValue(QStringLiteral("hoverDelay")), 0.5);
    // simplified() folds line breaks and indentation into single spaces, so the check does not
    // depend on the layout. The default for haptics must not appear in the file.
    EXPECT_EQ(readFile(path()).simplified(), QByteArray(R"({ "hoverDelay": 0.5 })"));

    d.remove(QStringLiteral("hoverDelay"));
    // Removing the stored 0.5 uncovers the registered 0.25 again. The fresh instance on the next
    // line has nothing registered, so there the value is invalid.
    EXPECT_DOUBLE_EQ(d.doubleValue(QStringLiteral("hoverDelay")), 0.25);
    EXPECT_EQ(UserDefaults(path(), m_clock).value(QStringLiteral("hoverDelay")), QVariant());

    d.setValue(QStringLiteral("haptics"), false);
    // Storing an invalid QVariant works like remove(): the false from the line before is gone and
    // the default true answers again.
    d.setValue(QStringLiteral("haptics"), QVariant());
    EXPECT_TRUE(d.boolValue(QStringLiteral("haptics")));
    EXPECT_FALSE(d.contains(QStringLiteral("haptics")));
}

TEST_F(UserDefaultsTest, WritesReplaceTheFileAtomically)
{
    UserDefaults d(path(), m_clock);
    d.setValue(QStringLiteral("a"), 1);
    const QString before = m_dir.filePath(QStringLiteral("config/before.json"));
    // A hard link keeps the old file reachable: an in-place write would change it too, a
    // write to a temporary file and a rename leaves it as it was.
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(before).constData()), 0);
    // The second write is the one under test: after it, the link and the path must lead to
    // different files.
    d.setValue(QStringLiteral("b"), 2);

    EXPECT_EQ(readFile(before).simplified(), QByteArray(R"({ "a": 1 })"));
    EXPECT_EQ(readFile(path()).simplified(), QByteArray(R"({ "a": 1, "b": 2 })"));
    // The exact list also proves that the write left no temporary file behind.
    EXPECT_EQ(folderEntries(), QStringList({QStringLiteral("before.json"), QStringLiteral("defaults.json")}));
}

TEST_F(UserDefaultsTest, UnreadableFileIsSetAsideAndLogged)
{
    // The log keeps only its newest lines, so the list's length says nothing once it is full:
    // fill it first, then read what was logged after a marker line.
    for (int i = 0; i < Log::kMaxLines; ++i)
        Log::info(QStringLiteral("filler %1").arg(i));
    // The first is cut off in the middle of a value. The next two are valid JSON but not objects,
    // and they are treated as unreadable all the same.
    const QByteArray contents[] = {"{\"haptics\": fal", "[1, 2]", "\"text\"", ""};
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.constData());
        // 9:05:07 on 2 March 2026 gives the suffix 20260302-090507 expected below, with the
        // padding zeros in place.
        Testing::FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 5, 7)));
        Log log{nullptr};
        writeFile(content);
        // Base64 keeps quotes and braces out of the marker and makes it differ from one content to
        // the next.
        const QString marker = QStringLiteral("before reading ") + QString::fromUtf8(content.toBase64());
        Log::info(marker);

        UserDefaults d(path(), clock);
        d.registerDefaults({{QStringLiteral("haptics"), true}});
        EXPECT_TRUE(d.boolValue(QStringLiteral("haptics")));
        // The bad file is moved and not copied, so nothing is left at the old path.
        EXPECT_FALSE(QFile::exists(path()));
        const QString aside = path() + QStringLiteral(".corrupt-20260302-090507");
        EXPECT_EQ(readFile(aside), content);

        QCoreApplication::processEvents();
        const QStringList lines = log.lines();
        const qsizetype at = lines.lastIndexOf(
            QRegularExpression(QStringLiteral("\\[[^\\]]*\\] ") + QRegularExpression::escape(marker) + "$"));
        ASSERT_GE(at, 0);
        // With the marker at index 8 of 10 lines, 10 - 8 - 1 leaves one line. More than one would
        // mean the trouble was reported twice.
        ASSERT_EQ(lines.size() - at - 1, 1) << "one line after the marker";
        const QRegularExpression said(QStringLiteral("^\\[[^\\]]+\\] Cannot read the preferences file ")
                                      + QRegularExpression::escape(path()) + QStringLiteral(" \\(.+\\); kept it as ")
                                      + QRegularExpression::escape(aside) + QStringLiteral(" and using the defaults$"));
        EXPECT_TRUE(said.match(lines.last()).hasMatch()) << lines.last().toStdString();

        // The next write starts a fresh file and leaves the set-aside copy alone.
        d.setValue(QStringLiteral("haptics"), false);
        EXPECT_FALSE(UserDefaults(path(), clock).boolValue(QStringLiteral("haptics")));
        EXPECT_EQ(readFile(aside), content);
        // Both files go, because the next round uses the same time and would otherwise find the
        // name of the set-aside copy taken.
        QFile::remove(aside);
        QFile::remove(path());
    }
}

TEST_F(UserDefaultsTest, SecondCorruptFileInTheSameSecondGetsItsOwnName)
{
    // The clock stands still, so both files get the stamp 20260302-090000 and the second needs the
    // ending -2 to keep the first from being overwritten.
    Testing::FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    writeFile("{");
    UserDefaults first(path(), clock);
    // The constructor above has already moved the first file away, so this creates a new one at
    // the same path.
    writeFile("}");
    UserDefaults second(path(), clock);
    EXPECT_EQ(readFile(path() + QStringLiteral(".corrupt-20260302-090000")), QByteArray("{"));
    EXPECT_EQ(readFile(path() + QStringLiteral(".corrupt-20260302-090000-2")), QByteArray("}"));
}

TEST_F(UserDefaultsTest, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    {
        UserDefaults d(path(), m_clock);
        d.setValue(QStringLiteral("agentPort"), 48003);
        d.setValue(QStringLiteral("pages"), QStringList{QStringLiteral("music"), QStringLiteral("agents")});
    }
    const QByteArray before = readFile(path());
    // The old file must itself be longer than the 40 byte limit. The new one holds a further key
    // and is longer still, so it cannot be written whole.
    ASSERT_GT(before.size(), 40);

    // A child process whose files may not grow past 40 bytes: the write fails with EFBIG, as
    // on a full disk, partway through the new file.
    QProcess probe;
    // The limit applies to the child process, so this process can go on writing its own files and
    // logs.
    probe.start(QStringLiteral(FILE_WRITE_PROBE),
                {QStringLiteral("40"), QStringLiteral("defaults"), path(), QStringLiteral("hudStyle"),
                 QStringLiteral("panel")});
    ASSERT_TRUE(probe.waitForFinished(10000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().constData();

    EXPECT_EQ(readFile(path()), before);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("defaults.json")}) << "no temporary left";
    // The child's message is read from its standard output, as it was logged in that process and
    // not in this one.
    const QString said = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(said.contains(QStringLiteral("Cannot write %1 (cannot write: %2); the old file is kept")
                                  .arg(path(), QString::fromLocal8Bit(std::strerror(EFBIG)))))
        << said.toStdString();
}

TEST_F(UserDefaultsTest, ADeeplyNestedFileIsSetAsideAtOnce)
{
    // The first key is sound and comes before the deep part. It must still not be picked out,
    // because a file is taken whole or not at all.
    QByteArray deep = "{\"agentPort\":48003,\"x\":";
    for (int i = 0; i < 100000; ++i)
        deep += "{\"a\":";
    // One brace closes each of the 100000 nested objects and one more closes the outermost.
    deep += "1" + QByteArray(100000 + 1, '}');
    writeFile(deep);

    Testing::FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    QElapsedTimer timer;
    timer.start();
    UserDefaults d(path(), clock);
    // The time limit is for a parser that would work its way through the depth slowly; refusing
    // the file should take far less than two seconds.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_FALSE(d.contains(QStringLiteral("agentPort")));
    EXPECT_EQ(readFile(path() + QStringLiteral(".corrupt-20260302-090000")), deep);
    // 48004 differs from the 48003 in the file set aside, so the last check cannot be met by the
    // old value.
    d.setValue(QStringLiteral("agentPort"), 48004);
    EXPECT_EQ(UserDefaults(path(), clock).integerValue(QStringLiteral("agentPort")), 48004);
}
