#include "agent_load_server.h"

#include "Features/Agents/AgentServer.h"
#include "Features/Agents/AgentStore.h"
#include "Platform/SoundPlayer.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// A benchmark has no one to alert; the sound system would only add its own cost.
class SilentPlayer final : public Platform::SoundPlayer {
public:
    void play(const QString&) override {}
};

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
    Platform::SoundPlayer::setInstance(&silent);

    AgentStore store;
    store.setPageOpener([] {});
    AgentServer server(&store);
    server.start(0);
    if (server.port() == 0) {
        std::fprintf(stderr, "The agent server did not start\n");
        return 1;
    }
    QObject::connect(&store, &AgentStore::pendingChanged, &store,
                     [&store, reportFd] { report(reportFd, "pending " + std::to_string(store.pending().size())); });
    report(reportFd, "port " + std::to_string(server.port()));
    return app.exec();
}
