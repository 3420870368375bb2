/*
 * Draws a fixed set of notch pictures off screen from sample stores and writes them as PNG files.
 * A run goes through three stages in order: it asks a music search for artwork, fills the stores
 * and builds a view per picture, then captures all the views together after a pause for them to
 * settle. Because they are captured together, pictures that need one store in two different states
 * use separate QML engines. The lyrics store is the exception: it is the live one, borrowed for
 * one picture and given back at the capture. The run owns itself and is deleted after reporting
 * its counts.
 */
#include "Dev/MarketingShots.h"

#include "Base/NotchToast.h"
#include "Base/Prefs.h"
#include "Dev/DevOutput.h"
#include "Dev/OffscreenRender.h"
#include "Features/Agents/AgentPhase.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Calendar/CalendarStore.h"
#include "Features/Files/FileShelf.h"
#include "Features/Music/DemoCover.h"
#include "Features/Music/LyricsStore.h"
#include "Features/Music/MusicController.h"
#include "Features/Timers/TimerStore.h"
#include "Notch/BandWidths.h"
#include "Notch/NotchState.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/Paths.h"
#include "Platform/QmlInstances.h"
#include "Platform/SoundPlayer.h"
#include "Platform/UserDefaults.h"
#include "Platform/WebClient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <vector>

namespace {

const QUrl kShotView(QStringLiteral("qrc:/qt/qml/Quillmere/Dev/ShotView.qml"));
const QString kSecondCover = QStringLiteral(":/qt/qml/Quillmere/Dev/covers/paper-lanterns.png");

// The sample stores play nothing.
class Silence final : public Platform::SoundPlayer {
public:
    void play(const QString&) override { }
};

// Which of a run's engines draws a picture: each holds one set of sample stores.
enum class Stores { first, secondTrack, doneTimer };

// Both render() and shotNames() read this list, so the toast pictures and their names cannot drift
// apart. The key gets a prefix to become the file name: "battery" ends up as closed-battery.png.
QList<std::pair<QString, NotchToast>> toasts()
{
    return {
        {QStringLiteral("airpods"),
         NotchToast::bluetooth(QStringLiteral("AirPods Pro"), QStringLiteral("airpodspro"), true, 82)},
        {QStringLiteral("battery"), NotchToast::battery(20)},
        {QStringLiteral("charging"), NotchToast::charging(64)},
        {QStringLiteral("silent"), NotchToast::silent(true)},
        {QStringLiteral("volume"), NotchToast::level(NotchToast::LevelKind::volume, 0.62, false)},
        {QStringLiteral("unlocked"), NotchToast::unlocked()},
        {QStringLiteral("online"), NotchToast::network(true, true)},
    };
}

// Sets the state directly to its opened form. The open flag matters beyond the view, as add()
// reads it afterwards to choose between the open and the closed picture size.
void openOn(NotchState& state, NotchPage page)
{
    state.go(page);
    state.setIsOpen(true);
    state.setContentVisible(true);
}

// One run: its sample stores, one engine per set of them, and the pictures' views waiting
// for their capture. Deletes itself when the pictures are written.
class ShotRun final : public QObject {
public:
    // The sample shelf keeps its settings in a file inside the run's own temporary folder, so the
    // user's defaults are not touched and the file goes with the run. The initialisers rely on the
    // members' order of declaration: the folder before the defaults, the defaults before the
    // shelf, and the silent player before the agents.
    ShotRun(QString folder, const MarketingShots::Context& context, std::function<void(MarketingShots::Result)> done)
        : m_folder(std::move(folder)), m_context(context), m_done(std::move(done)),
          m_defaults(m_home.filePath(QStringLiteral("defaults.json")), context.clock), m_first(context.clock),
          m_second(context.clock), m_timers(context.clock), m_doneTimers(context.clock),
          m_calendar(context.clock, context.entries, context.launcher), m_shelf(m_defaults),
          m_agents(context.clock, m_silence, context.prefs)
    {
    }

    // Asks for the search result, then for the picture it names. Every path ends in one call of
    // render(), so a failed request costs the artwork but not the pictures.
    void fetchArtwork()
    {
        Platform::WebRequest search;
        search.url = MarketingShots::searchUrl(m_context.services);
        search.timeout = 15;
        m_context.web.send(search, this, [this](const Platform::WebResponse& answer) {
            const auto art = answer.isOk()
                ? MarketingShots::artworkUrl(answer.body, MarketingShots::firstTrack().shortTitle)
                : std::nullopt;
            // A local stand-in for the catalogue sends to local addresses only.
            if (!art || (m_context.services.isLocal() && !Platform::isLoopback(*art))) {
                // An empty image makes render() use the built-in cover.
                render({});
                return;
            }
            Platform::WebRequest image;
            image.url = *art;
            image.timeout = 15;
            m_context.web.send(image, this, [this](const Platform::WebResponse& picture) {
                // Bytes that do not decode give a null image, which render() treats like a failed
                // download.
                render(picture.isOk() ? QImage::fromData(picture.body) : QImage());
            });
        });
    }

    // The order matters: the base size and the engines have to exist before the first add(), which
    // uses both, and the demo content goes into the stores before the set-up functions read it.
    void render(const QImage& artwork)
    {
        QDir().mkpath(m_folder);
        m_base = OffscreenRender::baseSize(m_context.manager, MarketingShots::kFallbackBase);

        const MarketingShots::Track one = MarketingShots::firstTrack();
        // Only the first track can carry downloaded artwork. The second one uses its bundled cover
        // whatever the search gave.
        m_first.showSample(one.title, one.artist, one.album, one.duration, one.position,
                           artwork.isNull() ? MarketingShots::cover() : artwork);
        const MarketingShots::Track two = MarketingShots::secondTrack();
        m_second.showSample(two.title, two.artist, two.album, two.duration, two.position,
                            MarketingShots::secondCover());
        // These calls go to the run's own stores, so the demo day, files and agent session do not
        // appear in the user's notch.
        m_calendar.showDemoDay();
        m_shelf.showDemo(MarketingShots::demoFiles());
        m_agents.simulate(QStringLiteral("start"));
        m_agents.simulate(QStringLiteral("progress"));

        for (auto& engine : m_engines) {
            engine = std::make_unique<QQmlEngine>();
            engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
            // The live engine's instances go in first and the sample stores are provided after
            // them, so that the views find the samples in place of the live music, timers,
            // calendar, shelf and agents. What is not replaced stays shared with the live engine.
            Platform::QmlInstances::copy(m_context.engine, *engine);
            Platform::QmlInstances::provide(*engine, m_first);
            Platform::QmlInstances::provide(*engine, m_timers);
            Platform::QmlInstances::provide(*engine, m_calendar);
            Platform::QmlInstances::provide(*engine, m_shelf);
            Platform::QmlInstances::provide(*engine, m_agents);
        }
        // Two engines differ from the first in one store each: one has the second track, the other
        // the timer that has rung. Like the samples above, these have to be provided after what
        // they replace.
        Platform::QmlInstances::provide(*m_engines[int(Stores::secondTrack)], m_second);
        Platform::QmlInstances::provide(*m_engines[int(Stores::doneTimer)], m_doneTimers);

        const auto open = [this](const QString& name, NotchPage page) {
            add(name, Stores::first, [page](NotchState& s) { openOn(s, page); });
        };
        open(QStringLiteral("page-music"), NotchPage::music);
        open(QStringLiteral("page-calendar"), NotchPage::calendar);
        open(QStringLiteral("page-agents"), NotchPage::agents);
        open(QStringLiteral("page-files"), NotchPage::files);
        open(QStringLiteral("page-stats"), NotchPage::stats);
        open(QStringLiteral("page-timers"), NotchPage::timers);
        // The empty set-up leaves the state as its constructor made it, which is the idle look.
        add(QStringLiteral("closed-idle"), Stores::first, [](NotchState&) {});
        add(QStringLiteral("closed-music"), Stores::first,
            [](NotchState& s) { s.setClosed(NotchState::Closed::music); });
        add(QStringLiteral("closed-event"), Stores::first, [this](NotchState& s) {
            // The event comes from the sample calendar, so showDemoDay() must have run by now.
            s.setUpcoming(m_calendar.upcomingValue());
            s.setBandTime(m_context.clock.now());
            s.setClosed(NotchState::Closed::event);
        });
        add(QStringLiteral("page-music-lyrics"), Stores::secondTrack, [this](NotchState& s) {
            // The shared lyrics store shows the second track's showcase lines until the capture.
            if (LyricsStore* lyrics = Platform::QmlInstances::find<LyricsStore>(&m_context.engine)) {
                // The last argument is the mock flag; capture() passes the live controller's
                // mockEnabled() in the same place when it loads the live track again.
                const MarketingShots::Track two = MarketingShots::secondTrack();
                lyrics->load(two.title, two.artist, two.album, two.duration, true);
            }
            openOn(s, NotchPage::music);
            // Set during the set-up because the picture's size is read from the state right after
            // it.
            s.setLyricsOpen(true);
        });
        for (const auto& [name, toast] : toasts()) {
            // A named copy, because a lambda cannot capture a structured binding before C++20.
            const NotchToast shown = toast;
            add(QStringLiteral("closed-") + name, Stores::first, [this, shown](NotchState& s) {
                s.setToast(shown);
                s.setClosed(NotchState::Closed::toast);
                // The ear width is worked out from this toast with the text measurer, and has to
                // be set before add() asks for the closed size.
                s.setEarOverride(BandWidths::toastEar(shown, m_context.measurer));
            });
        }
        add(QStringLiteral("closed-agent"), Stores::first, [this](NotchState& s) {
            s.setClosed(NotchState::Closed::agent);
            // Measured from the label of the writing phase, so a different phase here would need
            // its own label measured.
            s.setEarOverride(BandWidths::agentEar(AgentPhases::label(AgentPhase::writing), m_context.measurer));
        });
        m_timers.start(1487, QStringLiteral("Focus"));
        add(QStringLiteral("page-timers-running"), Stores::first, [](NotchState& s) {
            openOn(s, NotchPage::timers);
            s.setTimerRunning(true);
        });
        add(QStringLiteral("closed-timer"), Stores::first, [](NotchState& s) {
            s.setClosed(NotchState::Closed::timer);
            // A fixed width, where the toast and agent bands measure theirs.
            s.setEarOverride(72);
        });
        // The timer is rung directly, with no countdown to wait for, and in a store of its own, so
        // the running timer in the other store is left as it is.
        m_doneTimers.ring(NotchTimer{QUuid::createUuid(), QStringLiteral("Focus"), 1500, m_context.clock.now(), {}});
        add(QStringLiteral("page-timers-done"), Stores::doneTimer, [](NotchState& s) {
            openOn(s, NotchPage::timers);
            s.setTimerRunning(true);
        });

        // The views get time to load and settle before they are grabbed. The run has to stay alive
        // until then, which is why it is not deleted here.
        m_context.clock.after(MarketingShots::kSettleSeconds, this, [this] { capture(); });
    }

private:
    // The view holds a plain pointer to the state. Members are destroyed in reverse order, so the
    // view goes first, and the state sits on the heap so that its address stays the same when the
    // vector grows and moves its entries.
    struct Shot {
        QString name;
        std::unique_ptr<NotchState> state;
        OffscreenRender::View view;
    };

    // Runs the set-up at once, then sizes and builds the view from the result. Whatever affects
    // the size, such as the open flag, the lyrics or the ear width, therefore belongs in the
    // set-up function.
    template <typename SetUp> void add(const QString& name, Stores stores, SetUp setUp)
    {
        auto state = std::make_unique<NotchState>(NotchState::Style::notch, m_base, 0, 0, m_context.prefs);
        setUp(*state);
        // An open notch and a closed one have different sizes, and the picture is made exactly as
        // large as the one shown.
        const QSizeF size = state->isOpen() ? state->openSize() : state->closedSize();
        OffscreenRender::View view = OffscreenRender::make(
            *m_engines[int(stores)], kShotView, {{QStringLiteral("notch"), QVariant::fromValue(state.get())}}, size);
        m_shots.push_back({name, std::move(state), std::move(view)});
    }

    // Runs once per run, from the clock. Each picture adds one to either the written or the failed
    // count, so the two add up to the number of views that were asked for.
    void capture()
    {
        MarketingShots::Result result;
        for (Shot& shot : m_shots) {
            // A view without a window counts as failed and is not rendered. One failure does not
            // stop the pictures after it.
            const bool written = shot.view.window
                && OffscreenRender::writePng(OffscreenRender::render(*shot.view.window),
                                             m_folder + QLatin1Char('/') + shot.name + QStringLiteral(".png"));
            (written ? result.written : result.failed) += 1;
            // Each view is released as soon as its picture is done, before the lyrics store it may
            // be showing changes back.
            shot.view = {};
        }
        // The shared lyrics store follows the live track again.
        LyricsStore* lyrics = Platform::QmlInstances::find<LyricsStore>(&m_context.engine);
        const MusicController* live = Platform::QmlInstances::find<MusicController>(&m_context.engine);
        if (lyrics && live)
            lyrics->load(live->title(), live->artist(), live->album(), live->duration(), live->mockEnabled());
        // What was counted is what reached the folder, not the number of pictures asked for.
        Log::info(QStringLiteral("Marketing shots: %1 written to %2, %3 failed")
                      .arg(result.written)
                      .arg(Log::escaped(m_folder))
                      .arg(result.failed));
        // The callback is optional and runs while the run still exists, after the files are
        // written.
        if (m_done)
            m_done(result);
        // Deletion waits for the event loop, because this function is itself running inside a
        // callback that belongs to the run.
        deleteLater();
    }

    QString m_folder;
    MarketingShots::Context m_context;
    std::function<void(MarketingShots::Result)> m_done;
    // Declared ahead of the defaults and the shelf, so it is destroyed after them and the folder
    // is still there while they go.
    QTemporaryDir m_home;
    Silence m_silence;
    Platform::UserDefaults m_defaults;
    MusicController m_first;
    MusicController m_second;
    TimerStore m_timers;
    TimerStore m_doneTimers;
    CalendarStore m_calendar;
    FileShelf m_shelf;
    AgentStore m_agents;
    QSizeF m_base;
    // Indexed by the value of Stores, so its size has to follow that enum. Standing after the
    // stores, the engines are destroyed before the objects they expose.
    std::unique_ptr<QQmlEngine> m_engines[3];
    // Views go before the engines that made them.
    std::vector<Shot> m_shots;
};

} // namespace

// The full title is what the picture shows; the short one, without the bracketed part, is used to
// search and to match results. The position of 141 in 281 puts the progress at about half.
MarketingShots::Track MarketingShots::firstTrack()
{
    return {QStringLiteral("Midnight Drive (Extended Mix)"),
            QStringLiteral("Midnight Drive"),
            QStringLiteral("Quillmere Sessions"),
            QStringLiteral("Playground"),
            281,
            141};
}

// Never looked up online, so the title and the short title can be the same.
MarketingShots::Track MarketingShots::secondTrack()
{
    return {QStringLiteral("Paper Lanterns"),
            QStringLiteral("Paper Lanterns"),
            QStringLiteral("Quillmere Sessions"),
            QStringLiteral("Playground"),
            120,
            47};
}

// The run is not handed to anyone: it deletes itself after the capture. The pictures do not exist
// yet when this returns, so a caller that needs them must wait for `done`.
void MarketingShots::run(const QUrl& dir, const Context& context, std::function<void(Result)> done)
{
    auto* run = new ShotRun(dir.toLocalFile(), context, std::move(done));
    run->fetchArtwork();
}

// Names the 21 pictures in the order render() adds them: ten fixed ones, the seven toasts, then
// four more. Apart from the toasts the names are written out in both places, so a picture added or
// renamed there has to be changed here too.
QStringList MarketingShots::shotNames()
{
    QStringList names{QStringLiteral("page-music"),   QStringLiteral("page-calendar"),
                      QStringLiteral("page-agents"),  QStringLiteral("page-files"),
                      QStringLiteral("page-stats"),   QStringLiteral("page-timers"),
                      QStringLiteral("closed-idle"),  QStringLiteral("closed-music"),
                      QStringLiteral("closed-event"), QStringLiteral("page-music-lyrics")};
    for (const auto& toast : toasts())
        names.append(QStringLiteral("closed-") + toast.first);
    names << QStringLiteral("closed-agent") << QStringLiteral("page-timers-running") << QStringLiteral("closed-timer")
          << QStringLiteral("page-timers-done");
    return names;
}

QUrl MarketingShots::searchUrl(const Platform::WebServices& services)
{
    const Track track = firstTrack();
    // Lower-case words; the query's spaces are sent encoded.
    const QStringList words =
        (track.artist + QLatin1Char(' ') + track.shortTitle).toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // For the first track the term is "quillmere sessions midnight drive". Up to five songs are
    // asked for, so that artworkUrl() can look for a better match than the first.
    return services.url(Platform::WebService::Artwork, QStringLiteral("/search"),
                        {{QStringLiteral("term"), words.join(QLatin1Char(' '))},
                         {QStringLiteral("entity"), QStringLiteral("song")},
                         {QStringLiteral("limit"), QStringLiteral("5")}});
}

// Picks the artwork address out of the search answer. It gives nothing when the answer does not
// have the expected shape, and the caller then goes on with the built-in cover.
std::optional<QUrl> MarketingShots::artworkUrl(const QByteArray& body, const QString& shortTitle)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject() || !doc.object().value(QStringLiteral("results")).isArray())
        return std::nullopt;
    const QJsonArray results = doc.object().value(QStringLiteral("results")).toArray();
    QList<QJsonObject> objects;
    for (const QJsonValue& value : results) {
        // A single entry that is not an object rejects the whole answer, not just that entry.
        if (!value.isObject())
            return std::nullopt;
        objects.append(value.toObject());
    }
    if (objects.isEmpty())
        return std::nullopt;
    // The first result is the fallback. A later one replaces it only if its name begins with the
    // short title, case included: "Midnight Drive (Live)" matches, "The Midnight Drive" does not.
    QJsonObject chosen = objects.first();
    for (const QJsonObject& result : objects) {
        const QJsonValue name = result.value(QStringLiteral("trackName"));
        if (name.isString() && name.toString().startsWith(shortTitle)) {
            chosen = result;
            break;
        }
    }
    const QJsonValue art = chosen.value(QStringLiteral("artworkUrl100"));
    if (!art.isString())
        return std::nullopt;
    // The service names a 100-pixel picture, and swapping the size in the address asks for a
    // 600-pixel one. An address without that part is used unchanged.
    const QUrl url(art.toString().replace(QStringLiteral("100x100bb"), QStringLiteral("600x600bb")), QUrl::StrictMode);
    // Only web addresses pass; a file address, for example, is refused.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    return url;
}

QImage MarketingShots::cover()
{
    return DemoCover::image();
}

QImage MarketingShots::secondCover()
{
    // If the bundled picture cannot be loaded, the first track's cover stands in for it.
    const QImage image(kSecondCover);
    return image.isNull() ? cover() : image;
}

// Gives the shelf four entries that exist on disk under fixed names, so repeated runs reuse the
// same files instead of piling up new ones.
QList<QUrl> MarketingShots::demoFiles()
{
    // In the user's own output folder: a fixed name in the shared temporary folder could be
    // a link someone else planted.
    const QString folder = DevOutput::defaultPath(QStringLiteral("quillmere-demo-files"));
    Platform::Paths::ensureDir(folder);
    QList<QUrl> urls;
    for (const QString& name : {QStringLiteral("Pitch deck.pdf"), QStringLiteral("Moodboard.png"),
                                QStringLiteral("Notes.md"), QStringLiteral("Launch video.mov")}) {
        const QString path = folder + QLatin1Char('/') + name;
        bool made = false;
        if (name.endsWith(QLatin1String(".png"))) {
            // With no cover to write, the picture falls through to the empty placeholder below.
            made = !cover().isNull();
            if (made)
                OffscreenRender::writePng(cover(), path);
        } else if (name.endsWith(QLatin1String(".md"))) {
            // QSaveFile writes to a temporary file and puts it in place on commit, so a write cut
            // short leaves the earlier notes whole.
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(QStringLiteral("# Launch notes\n\n- Record the notch demos\n- Post the music clip\n- Ship "
                                          "v0.7 🎉\n")
                               .toUtf8());
                file.commit();
            }
            made = true;
        }
        // The PDF and the video are empty files, as nothing above writes them. They are created
        // only when missing, so a file already there under that name is kept.
        if (!made && !QFile::exists(path)) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.close();
        }
        urls.append(QUrl::fromLocalFile(path));
    }
    return urls;
}
