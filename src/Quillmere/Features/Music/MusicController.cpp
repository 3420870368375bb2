#include "Features/Music/MusicController.h"

#include "Features/Music/ArtworkSearch.h"
#include "Features/Music/DemoCover.h"
#include "NotchCore/ArtworkColours.h"
#include "NotchCore/Durations.h"
#include "Platform/AudioStreams.h"
#include "Platform/Clock.h"
#include "Platform/DesktopEntries.h"
#include "Platform/MediaPlayers.h"
#include "Platform/QmlInstances.h"
#include "Platform/SettingsApp.h"
#include "Platform/WebClient.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace NP = NotchCore::NowPlaying;

namespace {

// The artwork of the video and movie demos: purple to orange at 45 degrees over the whole image.
QImage gradientArt(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // 45 degrees upwards in a bottom-left origin is from the bottom-left to the top-right corner.
    QLinearGradient gradient(0, height, width, 0);
    gradient.setColorAt(0, QColor(175, 82, 222));
    gradient.setColorAt(1, QColor(255, 149, 0));
    painter.fillRect(image.rect(), gradient);
    return image;
}

MediaKind toKind(NotchCore::MediaKind kind)
{
    switch (kind) {
    case NotchCore::MediaKind::music:
        return MediaKind::music;
    case NotchCore::MediaKind::video:
        return MediaKind::video;
    case NotchCore::MediaKind::movie:
        return MediaKind::movie;
    }
    return MediaKind::music;
}

NotchCore::MediaKind toCoreKind(MediaKind kind)
{
    switch (kind) {
    case MediaKind::music:
        return NotchCore::MediaKind::music;
    case MediaKind::video:
        return NotchCore::MediaKind::video;
    case MediaKind::movie:
        return NotchCore::MediaKind::movie;
    }
    return NotchCore::MediaKind::music;
}

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

std::optional<NotchCore::ArtworkColours::HSB> averageHSB(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    return NotchCore::ArtworkColours::averageHSB(
        {pixels.constBits(), pixels.width(), pixels.height(), std::ptrdiff_t(pixels.bytesPerLine())});
}

QColor colour(const NotchCore::ArtworkColours::HSB& hsb)
{
    const auto rgb = NotchCore::ArtworkColours::toRGB(hsb);
    return QColor::fromRgbF(float(rgb.red), float(rgb.green), float(rgb.blue));
}

// Artwork files bigger than this are not an album cover.
constexpr qint64 kMaxArtworkBytes = 32 * 1024 * 1024;

} // namespace

MusicController::MusicController(Platform::Clock& clock, QObject* parent) : MusicController(clock, Wires{}, parent)
{
}

MusicController::MusicController(Platform::Clock& clock, Wires wires, QObject* parent)
    : QObject(parent), m_clock(clock), m_wires(wires)
{
    m_clockState.rebase(0, now());
    if (m_wires.players) {
        connect(m_wires.players, &Platform::MediaPlayers::playerAdded, this, &MusicController::wake);
        connect(m_wires.players, &Platform::MediaPlayers::playerChanged, this, &MusicController::wake);
        connect(m_wires.players, &Platform::MediaPlayers::playerRemoved, this, &MusicController::wake);
    }
    if (m_wires.streams)
        connect(m_wires.streams, &Platform::AudioStreams::streamsChanged, this, &MusicController::wake);
    updatePollTimer();
}

QObject* MusicController::workerContext()
{
    // Reading players may wait on files and the X server: never on the GUI thread. Quiet
    // polls are answered without it, so the thread starts with the first poll that needs it.
    if (!m_worker) {
        m_worker = new QThread(this);
        m_worker->setObjectName(QStringLiteral("quillmere.players"));
        m_workerContext = new QObject; // lives on the worker; deleted once it stopped
        m_workerContext->moveToThread(m_worker);
        m_worker->start();
    }
    return m_workerContext;
}

void MusicController::updatePollTimer()
{
    // Without sources only the demo needs the tick.
    const bool wanted = m_wires.sources || m_mockEnabled;
    if (wanted && !m_pollTimer.isActive()) {
        m_asleep = false;
        m_pollPhase = m_clock.uptime();
        m_pollTimer = m_clock.every(kPollSeconds, this, [this] { poll(); });
    } else if (!wanted) {
        m_pollTimer.cancel();
    }
}

void MusicController::wake()
{
    ++m_news;
    if (!m_asleep)
        return;
    m_asleep = false;
    // The next tick comes when it would have come had the ticks never stopped, so a
    // player is found as soon as before, and one that comes and goes between two ticks
    // is still not seen.
    const double intoTick = std::fmod(m_clock.uptime() - m_pollPhase, kPollSeconds);
    m_pollTimer = m_clock.after(kPollSeconds - intoTick, this, [this] {
        m_pollTimer = m_clock.every(kPollSeconds, this, [this] { poll(); });
        poll();
    });
}

MusicController::~MusicController()
{
    if (m_worker) {
        m_worker->quit();
        m_worker->wait();
        delete m_workerContext;
    }
}

MusicController* MusicController::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<MusicController>(engine);
}

NP::Seconds MusicController::now() const
{
    return NP::Seconds(m_clock.uptime());
}

QString MusicController::sourceName() const
{
    return m_source ? text(m_source->name) : QString();
}

double MusicController::position() const
{
    return m_clockState.position(m_isPlaying, m_duration, now());
}

bool MusicController::scriptable() const
{
    return m_source && !m_source->bundleID.empty() && m_scripted.contains(m_source->bundleID);
}

bool MusicController::canSeek() const
{
    if (m_duration <= 0 || !m_source)
        return false;
    if (m_source->isDemo())
        return true;
    if (!scriptable() || !m_wires.players)
        return false;
    const auto player = SystemNowPlayingSources::playerFor(*m_wires.players, m_source->bundleID);
    return player && player->canSeek;
}

bool MusicController::canShuffle() const
{
    if (!m_source)
        return false;
    if (m_source->isDemo())
        return true;
    if (!scriptable() || !m_wires.players)
        return false;
    const auto player = SystemNowPlayingSources::playerFor(*m_wires.players, m_source->bundleID);
    return player && player->shuffle.has_value();
}

void MusicController::setMockEnabled(bool on)
{
    const bool changed = m_mockEnabled != on;
    m_mockEnabled = on;
    if (on)
        applyMock();
    else
        clear();
    updatePollTimer();
    if (changed)
        emit mockEnabledChanged();
}

void MusicController::setMockKind(MediaKind kind)
{
    const bool changed = m_mockKind != kind;
    m_mockKind = kind;
    if (changed)
        emit mockKindChanged();
    if (m_mockEnabled)
        applyMock();
}

void MusicController::poll()
{
    if (m_mockEnabled) {
        tickMock();
        return;
    }
    // A tick while a worker is out is dropped, not queued.
    if (m_polling || !m_wires.sources)
        return;
    m_polling = true;
    const std::optional<Source> current = m_source;
    const double uptime = m_clock.uptime();
    const NowPlayingSources* sources = m_wires.sources;
    // Which applications run matters only to items kept on show from earlier polls.
    std::set<std::string> kept;
    for (const auto& entry : m_chooser.remembered())
        kept.insert(entry.first);
    // What the players and the sound server last said answers most polls (always the idle
    // ones) without waking the worker.
    if (std::optional<NowPlayingPoll> known = sources->readFollowed(uptime, kept)) {
        QMetaObject::invokeMethod(
            this,
            [this, poll = std::move(*known), current, uptime, news = m_news] {
                apply(poll, current, uptime, true, news);
            },
            Qt::QueuedConnection);
        return;
    }
    const bool keepsNothing = kept.empty();
    QPointer<MusicController> self(this);
    QMetaObject::invokeMethod(workerContext(), [=] {
        NowPlayingPoll poll = keepsNothing ? sources->readFresh(uptime) : sources->read(uptime);
        // The destructor waits for this thread, so the store is still there to post to.
        QMetaObject::invokeMethod(
            self.data(),
            [self, poll = std::move(poll), current, uptime] {
                if (self)
                    self->apply(poll, current, uptime, false, 0);
            },
            Qt::QueuedConnection);
    });
}

void MusicController::apply(const NowPlayingPoll& poll, const std::optional<Source>& current, double uptime,
                            bool followed, quint64 news)
{
    m_polling = false;
    if (m_mockEnabled) {
        emit polled(); // the demo owns the state
        return;
    }
    m_scripted = poll.scripted;
    NP::Chooser::Environment environment;
    environment.isRunning = [&](std::string_view id) { return poll.running.contains(std::string(id)); };
    environment.isScripted = [&](std::string_view id) { return poll.scripted.contains(std::string(id)); };
    environment.appName = [&](std::string_view id) -> std::optional<std::string> {
        const auto found = poll.names.find(std::string(id));
        if (found == poll.names.end())
            return std::nullopt;
        return found->second;
    };
    const auto outcome = m_chooser.apply(poll.candidates, current, now(), environment);
    if (!outcome) {
        if (m_source)
            clear();
        // Until the players or the sound server say something, every tick would find the
        // same nothing: the ticks stop rather than wake the process each second.
        if (followed && news == m_news && m_wires.players && m_wires.streams && poll.candidates.empty()
            && m_chooser.remembered().empty() && m_pollTimer.isActive()) {
            m_pollTimer.cancel();
            m_asleep = true;
        }
        emit polled();
        return;
    }
    const NotchCore::MediaItem& item = outcome->winner.item;
    setSource(outcome->source);
    setTrack(text(item.title), text(item.artist), text(item.album), item.duration, item.live);
    setKind(toKind(item.kind));
    // The reading is of the moment the poll began.
    m_clockState.rebase(item.position, NP::Seconds(uptime));
    setPlaying(item.playing);
    if (outcome->publishShuffle)
        setShuffling(outcome->winner.shuffle);
    if (outcome->loadArtwork)
        loadArtwork(item);
    emit polled();
}

void MusicController::applyMock()
{
    const NP::DemoTrack track = NP::demoTrack(toCoreKind(m_mockKind));
    m_chooser.clear(); // a download still on its way is for another item
    setKind(m_mockKind);
    setSource(NP::demoSource());
    setTrack(text(std::string(track.title)), text(std::string(track.artist)), text(std::string(track.album)),
             track.duration, false);
    m_clockState.rebase(NP::kDemoStart, now());
    setPlaying(true);
    switch (m_mockKind) {
    case MediaKind::music:
        setArtwork(DemoCover::image());
        break;
    case MediaKind::video:
        setArtwork(gradientArt(352, 198));
        break;
    case MediaKind::movie:
        setArtwork(gradientArt(200, 300));
        break;
    }
}

void MusicController::showSample(const QString& title, const QString& artist, const QString& album, double duration,
                                 double position, const QImage& artwork)
{
    setKind(MediaKind::music);
    setSource(NP::demoSource());
    setTrack(title, artist, album, duration, false);
    m_clockState.rebase(position, now());
    setPlaying(true);
    setArtwork(artwork);
}

void MusicController::tickMock()
{
    m_clockState.loopDemo(m_isPlaying, m_duration, now());
}

void MusicController::clear()
{
    setSource(std::nullopt);
    setTrack({}, {}, {}, 0, false);
    setPlaying(false);
    setArtwork({});
    m_chooser.clear();
    setKind(MediaKind::music);
}

void MusicController::transport(Transport command)
{
    if (!m_source || m_mockEnabled || m_source->isDemo() || !m_wires.players)
        return;
    const Platform::MediaCommand verb = command == Transport::playPause ? Platform::MediaCommand::playPause
        : command == Transport::next                                    ? Platform::MediaCommand::next
                                                                        : Platform::MediaCommand::previous;
    const auto player = SystemNowPlayingSources::playerFor(*m_wires.players, m_source->bundleID);
    if (!player)
        return; // a program read from its window title takes no commands
    m_wires.players->send(player->busName, verb);
    // A player that gives its whole state is read again soon, so the display catches up
    // with it before the next regular tick.
    if (scriptable())
        m_clock.after(kCommandRepollSeconds, this, [this] { poll(); });
}

void MusicController::playPause()
{
    transport(Transport::playPause);
    const bool wasPlaying = m_isPlaying;
    // The timeline stops (or runs on) from where it stands at the switch.
    m_clockState.switchPlaying(wasPlaying, m_duration, now());
    setPlaying(!wasPlaying);
}

void MusicController::next()
{
    transport(Transport::next);
}

void MusicController::previous()
{
    transport(Transport::previous);
}

void MusicController::seek(double seconds)
{
    // A target that is no position moves nothing and sends nothing.
    if (!std::isfinite(seconds))
        return;
    m_clockState.rebase(seconds, now());
    if (m_mockEnabled || !m_source || !scriptable() || !m_wires.players)
        return;
    const double whole = std::trunc(seconds);
    if (whole < 0 || whole > 9.2e12)
        return;
    const auto player = SystemNowPlayingSources::playerFor(*m_wires.players, m_source->bundleID);
    if (player)
        m_wires.players->setPosition(player->busName, player->track.trackId, whole);
}

void MusicController::toggleShuffle()
{
    setShuffling(!m_shuffling);
    if (m_mockEnabled || !m_source || !scriptable() || !m_wires.players)
        return;
    const auto player = SystemNowPlayingSources::playerFor(*m_wires.players, m_source->bundleID);
    if (player && player->shuffle.has_value())
        m_wires.players->setShuffle(player->busName, m_shuffling);
}

void MusicController::openApp()
{
    if (!m_source || m_source->bundleID.empty() || !m_wires.players)
        return;
    const auto player = SystemNowPlayingSources::playerFor(*m_wires.players, m_source->bundleID);
    if (player && player->canRaise)
        m_wires.players->raise(player->busName);
}

QIcon MusicController::appIcon() const
{
    if (!m_source || m_source->isDemo() || m_source->bundleID.empty() || !m_wires.entries)
        return {};
    // The player names its desktop entry; a program read from its window title is its own id.
    QString desktopId = text(m_source->bundleID);
    if (m_wires.players) {
        const auto player = SystemNowPlayingSources::playerFor(*m_wires.players, m_source->bundleID);
        if (player && !player->desktopEntry.isEmpty())
            desktopId = player->desktopEntry;
    }
    const auto entry = m_wires.entries->find(desktopId);
    return entry ? m_wires.entries->icon(*entry) : QIcon();
}

QImage MusicController::appIconImage() const
{
    const QIcon icon = appIcon();
    return icon.isNull() ? QImage() : icon.pixmap(64, 64).toImage();
}

QString MusicController::clockText(double seconds)
{
    return text(NotchCore::Durations::clockText(std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0));
}

void MusicController::openOutputPicker()
{
    if (m_wires.settings)
        m_wires.settings->open(Platform::SettingsApp::Panel::Sound);
}

void MusicController::setSource(const std::optional<Source>& source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
}

void MusicController::setPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    emit isPlayingChanged();
}

void MusicController::setKind(MediaKind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

void MusicController::setShuffling(bool on)
{
    if (m_shuffling == on)
        return;
    m_shuffling = on;
    emit shufflingChanged();
}

void MusicController::setArtwork(const QImage& image)
{
    m_artwork = image;
    // Computed once for both accents; the result is the same as once each.
    const auto average = averageHSB(image);
    m_tint = colour(NotchCore::ArtworkColours::tint(average));
    m_cardTint = colour(NotchCore::ArtworkColours::cardTint(average));
    emit artworkChanged();
    emit tintChanged();
}

void MusicController::loadArtwork(const NotchCore::MediaItem& item)
{
    setArtwork({});
    const std::string key = m_chooser.artworkKey();
    // Only a player on the bus may point at a file on this computer; pages and window
    // titles get web addresses only.
    const bool allowFile = scriptable();
    if (item.artURL) {
        fetchArtwork(QUrl(text(*item.artURL)), key, allowFile);
        return;
    }
    if (!item.lookup || !m_wires.artworkSearch)
        return;
    m_wires.artworkSearch->find(text(*item.lookup), item.kind, this, [this, key](const std::optional<QUrl>& address) {
        if (address && key == m_chooser.artworkKey())
            fetchArtwork(*address, key, false);
    });
}

void MusicController::fetchArtwork(const QUrl& url, const std::string& key, bool allowFile)
{
    if (url.isLocalFile()) {
        if (!allowFile)
            return;
        QFile file(url.toLocalFile());
        if (file.size() > kMaxArtworkBytes || !file.open(QIODevice::ReadOnly))
            return;
        const QImage image = QImage::fromData(file.readAll());
        // The image arrives later, as a download would.
        QTimer::singleShot(0, this, [this, image, key] {
            if (!image.isNull() && key == m_chooser.artworkKey())
                setArtwork(image);
        });
        return;
    }
    const QString scheme = url.scheme();
    if (!m_wires.web || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    Platform::WebRequest request;
    request.url = url;
    m_wires.web->send(request, this, [this, key](const Platform::WebResponse& response) {
        if (response.failed())
            return;
        // The status is not looked at: an image is an image.
        const QImage image = QImage::fromData(response.body);
        if (!image.isNull() && key == m_chooser.artworkKey())
            setArtwork(image);
    });
}

void MusicController::mediaKeyPressed()
{
    if (m_source && !m_mockEnabled && scriptable())
        m_clock.after(kCommandRepollSeconds, this, [this] { poll(); });
}

void MusicController::setTrack(const QString& title, const QString& artist, const QString& album, double duration,
                               bool live)
{
    if (m_title == title && m_artist == artist && m_album == album && m_duration == duration && m_live == live)
        return;
    m_title = title;
    m_artist = artist;
    m_album = album;
    m_duration = duration;
    m_live = live;
    emit trackChanged();
}
