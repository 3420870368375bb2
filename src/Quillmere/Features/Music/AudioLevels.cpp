/*
 * Keeps at most one audio tap running, on the process of the playing application, and smooths its
 * bands into the published levels. Playback changes enter through update(), which leaves the
 * choice to decide(); a change of the setting calls decide() directly. Bands then arrive in
 * receive() until the tap is stopped or ends by itself. The wanted pid together with the waiting
 * flag tells a failed tap from one not yet tried.
 */
#include "Features/Music/AudioLevels.h"

#include "Base/Prefs.h"
#include "Features/Music/MusicController.h"
#include "Features/Music/NowPlayingSources.h"
#include "Platform/AudioStreams.h"
#include "Platform/AudioTap.h"
#include "Platform/Log.h"
#include "Platform/MediaApps.h"
#include "Platform/MediaPlayers.h"
#include "Platform/QmlInstances.h"

AudioLevels::AudioLevels(QObject* parent) : QObject(parent), m_levels(kBands, 0.0f)
{
}

AudioLevels::AudioLevels(const Collaborators& collaborators, QObject* parent)
    : QObject(parent), m_with(collaborators), m_levels(kBands, 0.0f)
{
}

AudioLevels::~AudioLevels() = default;

AudioLevels* AudioLevels::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<AudioLevels>(engine);
}

void AudioLevels::start()
{
    if (!m_with)
        return;
    connect(&m_with->prefs, &Prefs::audioReactiveChanged, this, &AudioLevels::decide);
    if (const MusicController* music = m_with->music) {
        const auto follow = [this, music] { update(music->isPlaying(), music->source(), music->title()); };
        connect(music, &MusicController::isPlayingChanged, this, follow);
        connect(music, &MusicController::sourceChanged, this, follow);
        connect(music, &MusicController::trackChanged, this, follow);
        // Picks up music that was already playing before the connections were made.
        follow();
    }
}

void AudioLevels::update(bool playing, const std::optional<Source>& source, const QString& track)
{
    // A failed tap waits for something new to play: not every republished poll tries again.
    if (m_waiting && ((playing && !m_playing) || source != m_source || track != m_track))
        m_waiting = false;
    // Stored only after the comparison above, which needs the previous values.
    m_playing = playing;
    m_source = source;
    m_track = track;
    decide();
}

void AudioLevels::decide()
{
    if (!m_with)
        return;
    // Worked out afresh on every call, so a player that comes back under another pid gets a new
    // tap.
    std::optional<qint64> target;
    if (m_playing && m_source && !m_source->isDemo() && !m_source->bundleID.empty() && m_with->prefs.audioReactive()
        && m_with->processOf)
        target = m_with->processOf(m_source->bundleID);

    // After a failure on pid 42, the same track stops here because m_waiting is set; the next
    // title clears the flag, and 42 is tapped again.
    if (target && target == m_wantedPid && (m_tap || m_waiting))
        return;
    // Nothing was followed before either, so there is nothing to tear down.
    if (!target && !m_wantedPid)
        return;

    m_wantedPid = target;
    m_waiting = false;
    // The old tap goes before the levels are cleared, so that its bands do not mix with those of
    // the next process.
    stopTap();
    setLive(false);
    if (m_levels != QList<float>(kBands, 0.0f)) {
        m_levels = QList<float>(kBands, 0.0f);
        emit levelsChanged();
    }
    if (!target)
        return;

    m_tap = std::make_unique<Platform::ProcessTap>(m_with->taps, *target);
    connect(m_tap.get(), &Platform::ProcessTap::bands, this, &AudioLevels::receive);
    connect(m_tap.get(), &Platform::ProcessTap::ended, this, &AudioLevels::tapEnded);
    Log::info(QStringLiteral("Audio levels: tapping pid %1").arg(*target));
}

void AudioLevels::tapEnded(const QString& why)
{
    // Ignores the end of a tap that has already been replaced or dropped.
    if (!m_tap || sender() != m_tap.get())
        return;
    Log::info(QStringLiteral("Audio levels unavailable (%1). Bars use the idle animation.").arg(Log::escaped(why)));
    // The tap is in its own signal: let it finish before it goes.
    m_tap.release()->deleteLater();
    // m_wantedPid stays set; with this flag it makes decide() leave the process alone.
    m_waiting = true;
    setLive(false);
    m_levels = QList<float>(kBands, 0.0f);
    emit levelsChanged();
}

void AudioLevels::stopTap()
{
    if (m_tap) {
        m_tap->stop();
        m_tap.reset();
    }
}

void AudioLevels::receive(const NotchCore::BandLevels& received)
{
    // Arrays of a tap that was stopped after they were sent.
    if (!m_tap)
        return;
    // Live starts with the first bands, not with the tap, so the idle animation runs until sound
    // data arrives.
    setLive(true);
    // Smoothing works in place on a BandLevels, so the list is copied in and back. m_levels is
    // always assigned with kBands entries, which keeps the indexes in range.
    NotchCore::BandLevels current{};
    for (int i = 0; i < kBands; ++i)
        current[i] = m_levels[i];
    NotchCore::smoothLevels(current, received);
    for (int i = 0; i < kBands; ++i)
        m_levels[i] = current[i];
    emit levelsChanged();
}

void AudioLevels::setLive(bool live)
{
    if (m_live == live)
        return;
    m_live = live;
    emit liveChanged();
}

std::optional<qint64> AudioLevels::processOf(const Platform::MediaPlayers* players,
                                             const Platform::AudioStreams* streams, const std::string& id)
{
    if (players) {
        for (const Platform::MediaPlayerState& player : players->players()) {
            // A player without a positive pid is passed over, leaving the streams below to supply
            // one.
            if (player.pid > 0 && SystemNowPlayingSources::playerId(player) == id)
                return player.pid;
        }
    }
    if (streams) {
        for (const Platform::AudioStream& stream : streams->streams()) {
            auto app = Platform::MediaApps::forProgram(stream.program);
            if (!app)
                app = Platform::MediaApps::forProgram(stream.binary);
            // The application's own pid is preferred to the stream's: appPid 300 with pid 345
            // gives 300, appPid 0 gives 345.
            const qint64 pid = stream.appPid > 0 ? stream.appPid : stream.pid;
            if (app && app->id.toStdString() == id && pid > 0)
                return pid;
        }
    }
    return std::nullopt;
}
