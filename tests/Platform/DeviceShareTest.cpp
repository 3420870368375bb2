#include "Platform/KdeConnectShare.h"

#include "FakeClock.h"
#include "LogCount.h"
#include "XdgFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

using Platform::DeviceShare;
using Platform::KdeConnectShare;
using Outcome = DeviceShare::Outcome;

// Real milliseconds, because child processes do not follow the fake clock.
constexpr int kWaitMs = 10000;

// A stand-in kdeconnect-cli on PATH: it writes each run's arguments to runs.txt (a line with
// their number, then one line each) and answers as `body` says.
class StandIn {
public:
    explicit StandIn(const QByteArray& body) : m_path("PATH", m_dir.path().toUtf8() + "/bin:" + qgetenv("PATH"))
    {
        QDir().mkpath(m_dir.path() + "/bin");
        QFile script(m_dir.path() + "/bin/kdeconnect-cli");
        script.open(QIODevice::WriteOnly);
        // Appending keeps the earlier runs. The leading count marks where a run ends, so arguments
        // may hold spaces or quotes, but not a line break.
        script.write("#!/bin/sh\n{ echo $#; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '"
                     + runsPath().toUtf8() + "'\n" + body);
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }

    QString runsPath() const { return m_dir.path() + "/runs.txt"; }
    QString dir() const { return m_dir.path(); }
    /// Each run's arguments.
    QList<QStringList> runs() const
    {
        // No file yet simply means that nothing has run.
        QFile file(runsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        QList<QStringList> result;
        // For "4, --share, /x, -d, id" it reads 4, takes the next four lines and starts over. The
        // final line break leaves one empty entry, which ends the loop.
        while (!lines.isEmpty() && !lines.first().isEmpty()) {
            const int count = lines.takeFirst().toInt();
            result << lines.mid(0, count);
            lines = lines.mid(count);
        }
        return result;
    }

private:
    // Must be declared before m_path, whose initialiser already uses this folder's path.
    QTemporaryDir m_dir;
    EnvGuard m_path;
};

// The blank line at the end must not become a device, and the names contain spaces, so only the
// first space can divide id from name. With other arguments no branch matches and the script exits
// with 0, which makes a send succeed.
const QByteArray kDevices = "case \"$1\" in\n"
                            "  --list-available) printf 'a1b2c3d4 Pixel 7\\ne5f6_0789 Living room laptop\\n\\n' ;;\n"
                            "esac\n";

struct SendResult {
    Outcome outcome;
    QString detail;
};

// Sends and waits for the answer; the result is empty if none came within kWaitMs.
std::optional<SendResult> send(KdeConnectShare& share, const QList<QUrl>& files, const QString& target)
{
    std::optional<SendResult> result;
    // Destroyed before result when the function returns, so an answer after the wait has no
    // receiver and cannot write to a dead variable.
    QObject context;
    share.send(files, target, &context, [&](Outcome outcome, const QString& detail) {
        result = SendResult{outcome, detail};
    });
    // Refusals too must come through the event loop, so callers can rely on the callback never
    // running inside send().
    EXPECT_FALSE(result) << "answered inside the call";
    (void)QTest::qWaitFor([&] { return result.has_value(); }, kWaitMs);
    return result;
}

TEST(KdeConnectShare, ListsTheReachableDevices)
{
    StandIn tool(kDevices);
    Testing::FakeClock clock;
    KdeConnectShare share(clock);
    ASSERT_TRUE(share.isAvailable());

    std::optional<QList<DeviceShare::Target>> targets;
    QObject context;
    share.targets(&context, [&](const QList<DeviceShare::Target>& list) { targets = list; });
    EXPECT_FALSE(targets);
    ASSERT_TRUE(QTest::qWaitFor([&] { return targets.has_value(); }, kWaitMs));
    const QList<DeviceShare::Target> expected{{"a1b2c3d4", "Pixel 7"}, {"e5f6_0789", "Living room laptop"}};
    EXPECT_EQ(*targets, expected);
    EXPECT_EQ(tool.runs(), (QList<QStringList>{{"--list-available", "--id-name-only"}}));
}

TEST(KdeConnectShare, SendsEachFileAsOneArgument)
{
    StandIn tool(kDevices);
    Testing::FakeClock clock;
    KdeConnectShare share(clock);
    QTemporaryDir dir;
    const QString plain = dir.path() + "/notes.txt";
    // Quotes, a semicolon, a command substitution and a wildcard: a shell would split this name or
    // run part of it.
    const QString awkward = dir.path() + "/it's a \"quoted\" file; $(touch pwned) *.txt";
    for (const QString& path : {plain, awkward}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    const auto result = send(share, {QUrl::fromLocalFile(plain), QUrl::fromLocalFile(awkward)}, "a1b2c3d4");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::Sent);
    EXPECT_EQ(tool.runs(),
              (QList<QStringList>{{"--share", plain, "-d", "a1b2c3d4"}, {"--share", awkward, "-d", "a1b2c3d4"}}));
    EXPECT_FALSE(QFile::exists(dir.path() + "/pwned"));
    // The touch in the name has a relative path, so it would have left its file in the working
    // directory.
    EXPECT_FALSE(QFile::exists("pwned"));
}

TEST(KdeConnectShare, FailuresAndRefusals)
{
    // The arguments are --share, path, -d, id, so $4 is the device.
    StandIn tool("if [ \"$1\" = --share ]; then echo \"Couldn't find device with id \\\"$4\\\"\" >&2; exit 1; fi\n");
    Testing::FakeClock clock;
    KdeConnectShare share(clock);
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.txt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    auto result = send(share, {QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)}, "gone");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::Failed);
    // The detail is what the tool wrote to its error output, without the line break that echo
    // adds.
    EXPECT_EQ(result->detail, "Couldn't find device with id \"gone\"");
    EXPECT_EQ(tool.runs().size(), 1) << "the first failure ends the sending";

    // Refused before anything runs: a folder, a file that is not here, a web address, no device.
    for (const QUrl& url : {QUrl::fromLocalFile(dir.path()), QUrl::fromLocalFile(dir.path() + "/missing.txt"),
                            QUrl("https://example.invalid/a.txt")}) {
        // The good file comes first, so a check made file by file would already have started a run
        // for it. The run count at the end shows that the whole list is checked beforehand.
        result = send(share, {QUrl::fromLocalFile(path), url}, "a1b2c3d4");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, Outcome::Failed) << url.toString().toStdString();
    }
    result = send(share, {QUrl::fromLocalFile(path)}, QString());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::NoTarget);
    // Still the one run from the failed send at the top.
    EXPECT_EQ(tool.runs().size(), 1);
}

TEST(KdeConnectShare, ARunThatHangsIsStoppedAfterTheTimeOut)
{
    // With exec, sleep replaces the shell, so stopping the process stops the sleep as well and
    // leaves no child behind.
    StandIn tool("exec sleep 600\n");
    Testing::FakeClock clock;
    KdeConnectShare share(clock);
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.txt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    std::optional<SendResult> result;
    QObject context;
    share.send({QUrl::fromLocalFile(path)}, "a1b2c3d4", &context, [&](Outcome outcome, const QString& detail) {
        result = SendResult{outcome, detail};
    });
    // The recorded run proves that the script is alive before fake time moves on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.runs().size() == 1; }, kWaitMs)) << "the stand-in did not start";
    clock.advance(KdeConnectShare::kTimeout - 1);
    // Gives an answer that came too early the chance to show itself.
    QCoreApplication::processEvents();
    EXPECT_FALSE(result);
    clock.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kWaitMs));
    EXPECT_EQ(result->outcome, Outcome::Failed);
    EXPECT_TRUE(result->detail.contains("no answer")) << result->detail.toStdString();
}

TEST(KdeConnectShare, WithoutKdeConnectSendingIsUnavailable)
{
    Log log{nullptr};
    QTemporaryDir empty;
    EnvGuard path("PATH", empty.path().toUtf8());
    Testing::FakeClock clock;
    KdeConnectShare share(clock);
    EXPECT_FALSE(share.isAvailable());

    const QString line = "Cannot send files to devices because KDE Connect (kdeconnect-cli) is not installed";
    const int before = Testing::logCount(log, line);
    QTemporaryDir dir;
    // A folder would be refused as Failed if the tool were there; Unavailable shows that the
    // missing tool is noticed first.
    const auto result = send(share, {QUrl::fromLocalFile(dir.path())}, "a1b2c3d4");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::Unavailable);

    std::optional<QList<DeviceShare::Target>> targets;
    QObject context;
    share.targets(&context, [&](const QList<DeviceShare::Target>& list) { targets = list; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return targets.has_value(); }, kWaitMs));
    EXPECT_TRUE(targets->isEmpty());
    // Both the send and the listing lack the tool, yet together they add one line.
    EXPECT_EQ(Testing::logCount(log, line), before + 1);
}

TEST(KdeConnectShare, AnswersDoNotReachAContextThatIsGone)
{
    StandIn tool(kDevices);
    Testing::FakeClock clock;
    KdeConnectShare share(clock);
    int answers = 0;
    auto context = std::make_unique<QObject>();
    share.targets(context.get(), [&](const QList<DeviceShare::Target>&) { ++answers; });
    // Gone before the event loop has run again, so the script's answer finds no receiver.
    context.reset();
    // A run's process is let go once its answer was given (or dropped).
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return tool.runs().size() == 1 && share.findChildren<QProcess*>().isEmpty(); }, kWaitMs));
    EXPECT_EQ(answers, 0);
}

} // namespace
