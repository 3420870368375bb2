// A spoken command to the running app, as a person gives it: the notch's search opens, its
// microphone button is pressed through the accessibility bus, and a recording of the words
// plays into the microphone. The real microphone path (Qt Multimedia over a PulseAudio of
// the test's own, whose microphone hears what plays into a null sink) and the real
// recogniser put the heard words in the field and start the timer they ask for.

#include "AccessibleSession.h"
#include "AppRun.h"
#include "Platform/PocketSphinxRecognizer.h"
#include "SoundFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

constexpr int kStartMs = 30000;
constexpr int kWaitMs = 10000;
// The recogniser decodes on a busy machine: its final result may take a while.
constexpr int kAnswerMs = 40000;

const QString kShots = QStringLiteral(QUILLMERE_SHOTS_DIR);
// The words the recogniser takes most reliably: a command of its grammar. Free-form
// sentences from a speech synthesiser come out too unsure for a test.
const QString kSpoken = QStringLiteral("set a timer for five minutes");

// A PulseAudio of the test's own: a null sink "voice_room" and, as the only (and so the
// default) input, a microphone "voice_mic" that hears what plays into the sink. Other
// tests' sounds never reach it, and it changes nothing of the runner's server.
class PrivateSound {
public:
    QString start(int ms)
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        QDir().mkpath(m_dir.filePath("runtime"));
        QFile::setPermissions(m_dir.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_dir.path());
        env.insert("XDG_RUNTIME_DIR", m_dir.filePath("runtime"));
        env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        env.insert("XDG_STATE_HOME", m_dir.filePath("state"));
        env.remove("PULSE_SERVER");
        m_server.start("pulseaudio",
                       {"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no", "--log-target=stderr",
                        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + m_dir.filePath("native"),
                        "--load=module-null-sink sink_name=voice_room",
                        "--load=module-remap-source master=voice_room.monitor source_name=voice_mic"},
                       env);
        if (!QTest::qWaitFor([&] { return pactl({"info"}) || !m_server.running(); }, ms) || !m_server.running())
            return QStringLiteral("pulseaudio did not start");
        if (!pactl({"set-default-source", "voice_mic"}))
            return QStringLiteral("the microphone could not be made the default input");
        return {};
    }

    QString address() const { return "unix:" + m_dir.filePath("native"); }

    bool pactl(const QStringList& arguments) const
    {
        QProcess p;
        p.start("pactl", QStringList{"--server=" + address()} + arguments);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    /// Plays a WAV file into the sink (and so into the microphone).
    void play(const QString& wav)
    {
        m_player.start("paplay", {"--server=" + address(), "--device=voice_room", wav},
                       QProcessEnvironment::systemEnvironment());
    }

private:
    QTemporaryDir m_dir{QDir::tempPath() + "/quillmere-voice-XXXXXX"};
    Testing::Child m_server;
    Testing::Child m_player;
};

TEST(VoiceQuestionEndToEnd, ASpokenTimerIsHeardInTheFieldAndStarted)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    if (!Platform::PocketSphinxRecognizer().isAvailable())
        GTEST_SKIP() << "the pocketsphinx English models are not installed";
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
        GTEST_SKIP() << "PulseAudio is not installed";
    std::optional<TestSupport::Sound> spoken = TestSupport::spoken(kSpoken, 22050);
    if (!spoken)
        GTEST_SKIP() << "espeak-ng is not installed";
    // A little silence first, while the microphone's stream connects.
    spoken->samples.insert(spoken->samples.begin(), 22050 * 3 / 10, 0);
    Testing::Atspi::registerTypes();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wav = dir.filePath("question.wav");
    ASSERT_TRUE(TestSupport::writeWav(wav, *spoken));
    PrivateSound sound;
    QString why = sound.start(kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();

    Testing::AppHome home;
    ASSERT_TRUE(home.root.isValid());
    // Spoken replies would start a speech service; what is shown is looked at here.
    ASSERT_TRUE(Testing::writeFile(home.path() + "/.config/quillmere/defaults.json", "{\"voiceSpeaks\": false}"));
    QProcessEnvironment env = home.environment();
    env.insert("PULSE_SERVER", sound.address());
    // Nothing leaves for the internet: suggestions and answers go to a closed local port.
    env.insert("QUILLMERE_WEB_BASE", "http://127.0.0.1:9");
    Testing::AccessibleSession session;
    why = session.startBus(env, "voice-e2e", kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    why = session.startApp(QStringLiteral(QUILLMERE_APP_PATH), {}, kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    Testing::Atspi& atspi = session.atspi();
    const Testing::AtspiRef& quillmere = session.self();
    Testing::Child& app = session.app();
    const auto shows = [&](const std::function<bool(const QString&)>& accept, int ms = kWaitMs) {
        return QTest::qWaitFor([&] { return atspi.findWhere(quillmere, accept).has_value(); }, ms);
    };
    const auto named = [](const QString& wanted) { return [wanted](const QString& name) { return name == wanted; }; };

    // Search in the notch, opened by two Control taps as a person opens it, then its
    // microphone button.
    ASSERT_TRUE(Testing::xdotool({"mousemove", "100", "700"}));
    ASSERT_TRUE(Testing::xdotool({"key", "--delay", "80", "Control_L", "Control_L"}));
    std::optional<Testing::AtspiRef> microphone;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (microphone = atspi.find(quillmere, "Ask by voice")).has_value(); }, kWaitMs))
        << atspi.dump(quillmere).toStdString();
    ASSERT_TRUE(atspi.press(*microphone));

    // It listens: the field says so, and the button stops.
    std::optional<Testing::AtspiRef> field;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (field = atspi.find(quillmere, "Listening…")).has_value(); }, kWaitMs))
        << atspi.dump(quillmere).toStdString() << app.output().constData();
    // The words follow at once: a question ends 5 s after listening began when nothing has
    // been heard by then.
    sound.play(wav);
    EXPECT_EQ(atspi.name(*microphone), "Stop listening");
    Testing::shootScreen(kShots, "1-listening");
    // The heard words stand in the field, and the timer they ask for runs.
    QString heard;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            heard = atspi.text(*field);
            return heard.contains("timer") && heard.contains("5 minute");
        },
        kAnswerMs))
        << heard.toStdString() << app.output().constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.output().contains("Timer started: 5:00 timer"); }, kAnswerMs))
        << app.output().constData();
    EXPECT_TRUE(shows(named("Ask by voice"))) << "listening ended";
    Testing::shootScreen(kShots, "2-heard");

    // Search closed by two more Control taps, the closed band shows the five minutes running down.
    ASSERT_TRUE(Testing::xdotool({"key", "--delay", "80", "Control_L", "Control_L"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !atspi.find(quillmere, "Ask by voice").has_value(); }, kWaitMs));
    const QRegularExpression countdown(QStringLiteral("^[34]:[0-5][0-9]$"));
    EXPECT_TRUE(shows([&](const QString& name) { return countdown.match(name).hasMatch(); }))
        << atspi.dump(quillmere).toStdString();
    Testing::shootScreen(kShots, "3-timer");
    EXPECT_TRUE(app.running()) << app.output().constData();
}

} // namespace
