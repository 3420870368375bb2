/*
 * Runs the agent store and server in a bare Qt event loop, with a mute player and temporary
 * preferences, and reports progress as text lines on a descriptor.
 */
#include "agent_load_server.h"

#include "Base/MotionTuning.h"
#include "Base/Prefs.h"
#include "Features/Agents/AgentServer.h"
#include "Features/Agents/AgentStore.h"
#include "Platform/Clock.h"
#include "Platform/SoundPlayer.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// A benchmark has no one to alert; the sound system would only add its own cost.
class SilentPlayer final : public Platform::SoundPlayer {
public:
    void play(const QString&) override { }
};

// The newline is joined on before a single unbuffered write, so a line is not held back in a stdio
// buffer. A failed write is ignored and the server runs on.
void report(int fd, const std::string& line)
{
    const std::string text = line + '\n';
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
}

} // namespace

int serveAgentServer(int argc, char** argv, int reportFd)
{
    QCoreApplication app(argc, argv);
    SilentPlayer silent;
    Platform::SystemClock clock;
    // Preferences of its own, so a run never touches the user's.
    QTemporaryDir config;
    Platform::UserDefaults defaults(config.filePath(QStringLiteral("defaults.json")), clock);
    MotionTuning motion;
    Prefs prefs(defaults, motion);

    // Locals are destroyed in reverse order, so the server goes before the store it points to.
    AgentStore store(clock, silent, prefs);
    AgentServer server(&store, clock);
    server.start(0);
    if (server.port() == 0) {
        std::fprintf(stderr, "The agent server did not start\n");
        return 1;
    }
    // Connected before the port is announced, so changes caused by a client that waited for that
    // line are reported.
    QObject::connect(&store, &AgentStore::pendingChanged, &store,
                     [&store, reportFd] { report(reportFd, "pending " + std::to_string(store.pending().size())); });
    report(reportFd, "port " + std::to_string(server.port()));
    return app.exec();
}
