/*
 * Runs the launch as an ordered list of steps, then turns command URLs and picks from the status
 * menu into calls on the launch targets. URLs are told apart by host in open(), menu picks by row
 * id in runRow(). The hidden-notch preference has two views, the row's title and the icon, and
 * syncHideItem() brings both in line after a change made here or before the menu opens. The
 * targets, preferences and settings window are borrowed and must outlive the delegate; the status
 * item is its own.
 */
#include "Shell/AppDelegate.h"

#include "Base/Prefs.h"
#include "Design/Design.h"
#include "Dev/DevOutput.h"
#include "Features/Timers/IntentBridge.h"
#include "Features/Timers/TimerStore.h"
#include "Platform/Log.h"
#include "Platform/Paths.h"
#include "Platform/SystemStatusItem.h"
#include "Platform/Updates.h"
#include "Platform/WindowManager.h"
#include "Settings/SettingsWindow.h"
#include "Shell/AppTargets.h"
#include "Shell/RawUrl.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>

namespace {
// The drawing loop and availableSizes() share this list, so the sizes announced are the sizes
// drawn.
constexpr int kStatusIconSizes[] = {16, 22, 24, 32, 48, 64};

// The status symbol "capsule.portrait.tophalf.filled": an upright capsule outline with
// its top half filled, drawn here because the icon theme has no such glyph.
QIcon drawStatusIcon(bool dimmed)
{
    QIcon icon;
    for (int size : kStatusIconSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal width = size * 0.5;
        // The stroke grows with the icon, from about 1.1 at 16 pixels to about 4.6 at 64; the
        // floor of 1.0 matters only below 14.
        const qreal pen = qMax<qreal>(1.0, size / 14.0);
        // Half as wide as the icon and centred, with a tenth left free above and below: at 16
        // pixels it starts at (4, 1.6) and measures 8 × 12.8.
        const QRectF capsule(QPointF((size - width) / 2, size * 0.1), QSizeF(width, size * 0.8));
        // A pen paints half its width on either side of the path, so the path moves in by that
        // half to keep the stroke inside the capsule.
        const QRectF inner = capsule.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        QPainterPath outline;
        outline.addRoundedRect(inner, inner.width() / 2, inner.width() / 2);
        // The rectangle covers the upper half; cutting it with the outline gives the fill its
        // rounded top and straight lower edge.
        QPainterPath top;
        top.addRect(QRectF(inner.topLeft(), QSizeF(inner.width(), inner.height() / 2)));
        painter.fillPath(outline.intersected(top), Qt::white);
        painter.setPen(QPen(Qt::white, pen));
        painter.drawPath(outline);
        // The painter has to release the pixmap before the pixmap is drawn from or handed to the
        // icon.
        painter.end();
        // The finished picture is faded as a whole. Drawing the parts at 0.4 would show a darker
        // or lighter seam where the fill and the outline overlap.
        if (dimmed) {
            QPixmap faded(size, size);
            faded.fill(Qt::transparent);
            QPainter fader(&faded);
            fader.setOpacity(0.4);
            fader.drawPixmap(0, 0, pixmap);
            fader.end();
            pixmap = faded;
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The status icon, drawn the first time a tray or panel asks for a picture of it: a launch
// without one never draws it, and with one it is drawn after the launch.
class StatusIconEngine final : public QIconEngine {
public:
    explicit StatusIconEngine(bool dimmed) : m_dimmed(dimmed) { }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().pixmap(size, 1.0, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        // Answered from the list alone, so a question about sizes does not set off the drawing.
        QList<QSize> sizes;
        for (int size : kStatusIconSizes)
            sizes.append(QSize(size, size));
        return sizes;
    }
    // The copy takes the flag and the icon along, so a clone of an engine that has drawn does not
    // draw again.
    QIconEngine* clone() const override { return new StatusIconEngine(*this); }
    QString key() const override { return QStringLiteral("QuillmereStatusIcon"); }
    // QIcon asks its engine this, and a picture that is merely not drawn yet must not count as
    // missing.
    bool isNull() override { return false; }

private:
    const QIcon& drawn()
    {
        // The flag is set only in the constructor, so one drawing serves the engine for good; the
        // other look needs a new engine.
        if (m_drawn.isNull())
            m_drawn = drawStatusIcon(m_dimmed);
        return m_drawn;
    }

    bool m_dimmed;
    QIcon m_drawn;
};

QIcon statusIcon(bool dimmed)
{
    // The icon takes ownership of the engine.
    return QIcon(new StatusIconEngine(dimmed));
}

// A developer command's folder or file, refused (with a log line) outside the output folder.
std::optional<QUrl> outputUrl(const QString& path)
{
    const auto resolved = DevOutput::resolve(path);
    if (!resolved) {
        // The path can come straight from a URL's parameter, so it is escaped before it enters the
        // log line.
        Log::info(QStringLiteral("Cannot write to %1 because it is outside %2")
                      .arg(Log::escaped(path), Log::escaped(Platform::Paths::outputDir())));
        return std::nullopt;
    }
    return QUrl::fromLocalFile(*resolved);
}

} // namespace

// Keeps the references and looks for the playground switch; no service starts before
// applicationDidFinishLaunching().
AppDelegate::AppDelegate(AppTargets& targets, Prefs& prefs, const Platform::WindowManager& windowManager,
                         SettingsWindow& settings, Updates& updates, const QStringList& arguments, QObject* parent)
    : QObject(parent), m_targets(targets), m_prefs(prefs), m_windowManager(windowManager), m_settings(settings),
      m_updates(updates), m_isPlayground(arguments.contains(QStringLiteral("--playground")))
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    // The whole list is built before the first step runs, but each body reads the preferences and
    // targets only when its turn comes.
    const std::function<void()> steps[] = {
        [this] { m_targets.createServices(); },
        [this] { m_targets.startNotchManager(); },
        // Read once: a changed port takes effect at the next launch.
        [this] { m_targets.startAgentServer(m_prefs.agentPort()); },
        [this] {
            // Hooks that were never installed stay that way; the launch only renews the script of
            // an existing installation.
            if (!m_targets.hooksInstalled())
                return;
            try {
                m_targets.installHookScript();
            } catch (...) {
                // The installed copy keeps working; the agents tab reports installer errors.
            }
        },
        [this] {
            // The bridges hold the store, which lives for the process, never this delegate.
            TimerStore* timers = &m_targets.timers();
            IntentBridge& intents = m_targets.intents();
            intents.startTimer = [timers](double seconds, std::optional<QString> label) {
                return timers->start(seconds, label);
            };
            intents.cancelTimers = [timers] {
                // The copy serves both the loop and the answer: with three timers the result is
                // still 3 after the store has dropped them.
                const QList<NotchTimer> snapshot = timers->timers();
                for (const NotchTimer& timer : snapshot)
                    timers->cancel(timer);
                return static_cast<int>(snapshot.size());
            };
        },
        [this] { m_targets.updateShortcutParameters(); },
        [this] { m_targets.startSystemAlerts(); },
        [this] { m_targets.startAudioLevels(); },
        [this] { m_targets.startLevelHUD(); },
        [this] { m_targets.startCaptureWatcher(); },
        [this] { m_targets.startUpdates(); },
        [this] { setupStatusItem(); },
        // The notches come after the steps they do not need, which run while their view compiles.
        [this] { m_targets.showNotches(); },
        [this] { m_targets.startSnapTracker(); },
        [this] { m_targets.startQuickSearch(); },
    };
    for (const std::function<void()>& step : steps) {
        // Runs before the first step too, so it can be called when no service has been created
        // yet.
        m_targets.betweenLaunchSteps();
        step();
    }
    // A missing grant is only logged; the launch counts as finished either way.
    if (!m_windowManager.isTrusted())
        Log::info(QStringLiteral(
            "Accessibility not granted yet — snapping, presets and Ctrl Ctrl search are disabled until it is."));
    // Comes after the steps, so the tab opens when the objects its demos reach for have had their
    // start.
    if (m_isPlayground)
        showControlCenter(ControlCenterTab::playground);
    Log::info(m_isPlayground ? QStringLiteral("Quillmere ready (playground)") : QStringLiteral("Quillmere ready"));
}

// The URLs are handled in turn, and one that is refused or malformed is skipped without stopping
// those behind it. A host that no branch knows has no effect beyond its log line.
void AppDelegate::open(const QStringList& urls)
{
    for (const QString& text : urls) {
        // The length is tested before the text is escaped, logged or parsed, so an oversized one
        // costs none of that work.
        if (RawUrl::refusedAsTooLong(text))
            continue;
        Log::info(QStringLiteral("URL: ") + Log::escaped(text));
        const std::optional<RawUrl> url = RawUrl::parse(text);
        if (!url) {
            Log::info(QStringLiteral("Cannot run the URL because it is malformed"));
            continue;
        }
        const std::optional<QString> host = url->host();
        if (!host)
            continue;
        const auto valueOr = [&](const QString& name, const QString& fallback) {
            return url->value(name).value_or(fallback);
        };

        if (*host == QLatin1String("timer")) {
            m_targets.handleTimerURL(url->url());
        } else if (*host == QLatin1String("search")) {
            m_targets.showSearch();
        } else if (*host == QLatin1String("listen")) {
            m_targets.startVoice();
        } else if (*host == QLatin1String("open")) {
            // A name that fromString() does not recognise opens the music page instead of failing.
            const auto page = NotchPages::fromString(valueOr(QStringLiteral("page"), QString()));
            m_targets.openActiveNotch(page.value_or(NotchPage::music));
        } else if (*host == QLatin1String("notchcheck")) {
            if (const auto dir = outputUrl(
                    valueOr(QStringLiteral("dir"), DevOutput::defaultPath(QStringLiteral("quillmere-cutout")))))
                m_targets.runCutoutCheck(*dir);
        } else if (*host == QLatin1String("shots")) {
            if (const auto dir = outputUrl(
                    valueOr(QStringLiteral("dir"), DevOutput::defaultPath(QStringLiteral("quillmere-shots")))))
                m_targets.runMarketingShots(*dir);
        } else if (*host == QLatin1String("demo")) {
            // The output path is optional. Without it the demo runs and receives no path; with it,
            // the resolved local path replaces the given one, and a refused path cancels the demo
            // instead of running it without output.
            std::optional<QString> out = url->value(QStringLiteral("out"));
            if (out) {
                const auto allowed = outputUrl(*out);
                if (!allowed)
                    continue;
                out = allowed->toLocalFile();
            }
            m_targets.runDemo(valueOr(QStringLiteral("name"), QStringLiteral("list")), out);
        } else if (*host == QLatin1String("snapshot")) {
            // The folder is settled before the kind of snapshot is chosen, so a refused folder
            // stops all three kinds.
            const auto dir =
                outputUrl(valueOr(QStringLiteral("dir"), DevOutput::defaultPath(QStringLiteral("quillmere-shots"))));
            if (!dir)
                continue;
            // With both `states` and `film` in the URL, `states` wins; with neither, the plain run
            // follows. Only the presence of the names is tested here.
            if (url->has(QStringLiteral("states")))
                m_targets.snapshotStates(*dir);
            else if (url->has(QStringLiteral("film")))
                m_targets.snapshotFilmstrip(*dir, NotchPage::music);
            else
                m_targets.snapshotRun(*dir);
        }
    }
}

// Takes effect only when called before the launch reaches setupStatusItem(), which asks for the
// item once.
void AppDelegate::setStatusItemFactory(std::function<std::unique_ptr<Platform::StatusItem>()> factory)
{
    m_statusItemFactory = std::move(factory);
}

void AppDelegate::setupStatusItem()
{
    // Only the making of the item differs: one from the factory gets the same tooltip, rows and
    // connections as the system one.
    if (m_statusItemFactory) {
        m_statusItem = m_statusItemFactory();
    } else {
        // Our own popup menu (where the tray draws none) in the surface's dark look.
        Platform::StatusMenuLook look;
        look.border = DS::N::track.color();
        look.highlight = DS::N::chip.color();
        look.dimText = DS::Ink::tertiary.color();
        look.shortcutText = DS::Ink::secondary.color();
        m_statusItem = std::make_unique<Platform::SystemStatusItem>(look);
    }
    m_statusItem->setToolTip(QStringLiteral("Quillmere"));
    const auto key = [](QKeyCombination combination) {
        return QKeySequence(combination).toString(QKeySequence::NativeText);
    };
    const auto row = [](const char* id, const QString& title, const QString& shortcut = {}) {
        return Platform::StatusMenuRow{QLatin1String(id), title, shortcut, true, false};
    };
    Platform::StatusMenuRow updates = row("updates", QStringLiteral("Check for Updates…"));
    // The package manager updates the program; there is nothing to check from here.
    updates.enabled = false;
    // The ids have to match those in runRow(), where an unmatched one does nothing. The hide row
    // uses a shared constant because syncHideItem() also looks it up to change its title.
    m_statusItem->setRows({
        row("open", QStringLiteral("Open Notch")),
        row("search", QStringLiteral("Quick Search (Ctrl Ctrl)")),
        row(kHideRow, QStringLiteral("Hide Notch")),
        Platform::StatusMenuRow::divider(),
        row("settings", QStringLiteral("Settings…"), key(Qt::CTRL | Qt::Key_Comma)),
        row("voice", QStringLiteral("Ask by Voice")),
        row("playground", QStringLiteral("Playground…"), key(Qt::CTRL | Qt::Key_P)),
        row("feedback", QStringLiteral("Send Feedback…")),
        updates,
        Platform::StatusMenuRow::divider(),
        row("quit", QStringLiteral("Quit Quillmere"), key(Qt::CTRL | Qt::Key_Q)),
    });
    connect(m_statusItem.get(), &Platform::StatusItem::chosen, this, &AppDelegate::runRow);
    connect(m_statusItem.get(), &Platform::StatusItem::aboutToShowMenu, this, &AppDelegate::menuWillOpen);
    // The icon, drawn once, for the preference as it is.
    syncHideItem();
    // Shown last, so the item appears with its rows, title and icon already in place.
    m_statusItem->show();
}

void AppDelegate::runRow(const QString& id)
{
    static const QHash<QString, void (AppDelegate::*)()> actions{
        {QStringLiteral("open"), &AppDelegate::openNotch},
        {QStringLiteral("search"), &AppDelegate::openSearch},
        {QLatin1String(kHideRow), &AppDelegate::toggleHidden},
        {QStringLiteral("settings"), &AppDelegate::openSettings},
        {QStringLiteral("voice"), &AppDelegate::askByVoice},
        {QStringLiteral("playground"), &AppDelegate::openPlayground},
        {QStringLiteral("feedback"), &AppDelegate::openFeedback},
    };
    // An id missing from the table yields a null member pointer, which leads on to the two rows
    // that are not methods of this class.
    if (const auto action = actions.value(id))
        (this->*action)();
    else if (id == QLatin1String("updates"))
        m_updates.checkForUpdates();
    else if (id == QLatin1String("quit"))
        QCoreApplication::quit();
}

void AppDelegate::syncHideItem()
{
    const bool hidden = m_prefs.notchHidden();
    // A change made before the status item exists is not lost: setupStatusItem() reads the
    // preference again when it makes one.
    if (!m_statusItem)
        return;
    m_statusItem->setTitle(QLatin1String(kHideRow),
                           hidden ? QStringLiteral("Show Notch") : QStringLiteral("Hide Notch"));
    // Drawn again only when the look changes: each new icon is sent to the panel.
    if (std::exchange(m_iconHidden, int(hidden)) != int(hidden))
        m_statusItem->setIcon(statusIcon(hidden));
}

void AppDelegate::menuWillOpen()
{
    // The preference can change without the menu, as when the playground reverts its demos, so the
    // title is refreshed just before it is seen.
    syncHideItem();
}

void AppDelegate::toggleHidden()
{
    // Written first, because syncHideItem() takes the state from the preference and not from an
    // argument.
    m_prefs.setNotchHidden(!m_prefs.notchHidden());
    syncHideItem();
}

void AppDelegate::openNotch()
{
    // Asking for the notch overrides hiding it: the preference is cleared and the row reads "Hide
    // Notch" again before the page opens.
    if (m_prefs.notchHidden()) {
        m_prefs.setNotchHidden(false);
        syncHideItem();
    }
    m_targets.openActiveNotch(NotchPage::music);
}

void AppDelegate::openSearch()
{
    m_targets.showSearch();
}

void AppDelegate::askByVoice()
{
    m_targets.startVoice();
}

void AppDelegate::openSettings()
{
    showControlCenter(ControlCenterTab::general);
}

void AppDelegate::openPlayground()
{
    showControlCenter(ControlCenterTab::playground);
}

void AppDelegate::openFeedback()
{
    showControlCenter(ControlCenterTab::feedback);
}

// The three menu rows and the playground launch all come through here, so they share the one
// settings window.
void AppDelegate::showControlCenter(ControlCenterTab tab)
{
    m_settings.show(tab);
}

QQuickView* AppDelegate::controlCenter() const
{
    // Never creates the window: the result is null until it has been shown, and the settings
    // window keeps ownership.
    return m_settings.view();
}
