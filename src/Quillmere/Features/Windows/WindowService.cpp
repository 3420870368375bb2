// Before any Qt header: a preset's `slots` member would meet Qt's keyword macro.
#include "NotchCore/WindowArrangement.h"

namespace {
// Gives tileBlocks() the slots, as code after the Qt headers cannot name that member. The
// reference is good only while the preset lives.
const std::vector<NotchCore::UnitRect>& slotsOf(const NotchCore::WindowPreset& preset)
{
    return preset.slots;
}
} // namespace

#include "Features/Windows/WindowService.h"

#include "Base/Prefs.h"
#include "Platform/Clock.h"
#include "Platform/DesktopEntries.h"
#include "Platform/Log.h"
#include "Platform/QmlInstances.h"
#include "Platform/WindowManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickImageProvider>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

NotchCore::Rect toRect(const QRectF& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

QRect toQRect(const NotchCore::Rect& r)
{
    // Each value is rounded on its own, halves away from zero: x 10.5 and width 20.4 give 11 and
    // 20.
    return QRect(int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.width)), int(std::lround(r.height)));
}

// What the presets count as an ordinary window: the window system's layer 0. Docks, bars,
// menus, tooltips and floating tool panels lie on other layers.
bool ordinary(Platform::WindowType type)
{
    return type == Platform::WindowType::Normal || type == Platform::WindowType::Dialog;
}

// A preset tile's diagram: the slots laid into the rectangle at (5, 5), 76 × 54, 2 apart.
QList<QRectF> tileBlocks(const NotchCore::WindowPreset& preset)
{
    QList<QRectF> blocks;
    // The 86 × 64 tile less a margin of 5 on each side: 86 - 10 = 76 and 64 - 10 = 54.
    const NotchCore::Rect inner{5, 5, 76, 54};
    for (const NotchCore::UnitRect& slot : slotsOf(preset)) {
        const NotchCore::Rect r = NotchCore::resolve(slot, inner, 2);
        blocks.append(QRectF(r.x, r.y, r.width, r.height));
    }
    return blocks;
}

// Application icons from the desktop entries, by desktop id.
class WindowIconProvider final : public QQuickImageProvider {
public:
    explicit WindowIconProvider(const Platform::DesktopEntries& entries)
        : QQuickImageProvider(QQuickImageProvider::Image), m_entries(entries)
    {
    }

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override
    {
        // A request without a size, or with a zero side, gets 64 × 64.
        QSize target = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(64, 64);
        QImage image;
        // Undoes the percent-encoding from windowsVariant(). An id without an entry leaves the
        // image null.
        if (const auto entry = m_entries.find(QUrl::fromPercentEncoding(id.toUtf8()))) {
            const QIcon icon = m_entries.icon(*entry);
            if (!icon.isNull()) {
                image = icon.pixmap(target).toImage();
                // An icon may only come in smaller sizes. It is scaled to fit with its proportions
                // kept: 48 × 24 asked for at 64 × 64 becomes 64 × 32.
                if (!image.isNull() && image.size() != target)
                    image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
        }
        if (size)
            *size = image.size();
        return image;
    }

private:
    // A reference, while the QML engine owns the provider: the entries must outlive it.
    const Platform::DesktopEntries& m_entries;
};

} // namespace

// `list` is replaced by refresh(), while `arrangement` changes only in apply() and dismantle(), so
// the way back survives a refresh.
struct WindowService::Presets {
    std::vector<NotchCore::WindowPreset> list;
    NotchCore::PresetArrangement arrangement;
};

// The window manager and the clock are held by reference and must outlive the service. `prefs` and
// `entries` may be null and are tested before use.
WindowService::WindowService(Platform::WindowManager& windowManager, Platform::Clock& clock, const Prefs* prefs,
                             const Platform::DesktopEntries* entries, QObject* parent)
    : QObject(parent), m_windowManager(windowManager), m_clock(clock), m_prefs(prefs), m_entries(entries),
      m_trusted(windowManager.isTrusted()), m_presets(std::make_unique<Presets>())
{
}

WindowService::~WindowService() = default;

bool WindowService::canDismantle() const
{
    return m_presets->arrangement.canDismantle();
}

void WindowService::refreshTrust()
{
    const bool trusted = m_windowManager.isTrusted();
    // Signals only on a real change, so asking at every mouse press does not make the bindings run
    // again.
    if (trusted == m_trusted)
        return;
    m_trusted = trusted;
    emit trustedChanged();
}

WindowService* WindowService::create(QQmlEngine* engine, QJSEngine*)
{
    WindowService* service = Platform::QmlInstances::create<WindowService>(engine);
    const QString name = QLatin1String(kIconProvider);
    // Added once per engine, which takes ownership of the provider. Without entries there is none,
    // and hasIcon() then keeps windowsVariant() from handing out image sources.
    if (engine && service && service->m_entries && !engine->imageProvider(name))
        engine->addImageProvider(name, new WindowIconProvider(*service->m_entries));
    return service;
}

void WindowService::refresh(const QRect& given)
{
    // A view not yet on a screen gives an empty frame: the primary screen stands in.
    QRect screenFrame = given;
    if (screenFrame.isEmpty() && QGuiApplication::primaryScreen())
        screenFrame = QGuiApplication::primaryScreen()->geometry();
    refreshTrust();
    // Filled only when trusted. Without trust it stays empty, which clears the stored windows and
    // presets below.
    std::vector<DesktopWindow> listed;
    if (m_trusted) {
        const QList<Platform::ManagedWindow> all = m_windowManager.windows();
        const qint64 ownPid = QCoreApplication::applicationPid();
        // The windows shown on this desktop, front to back; a minimised one stays in the list
        // as the window system may keep it there, and is left out by the match below.
        std::vector<NotchCore::WindowListEntry> entries;
        for (const Platform::ManagedWindow& w : all) {
            if (!w.viewable && !w.minimized)
                continue;
            NotchCore::WindowListEntry e;
            e.layer = ordinary(w.type) ? 0 : 1;
            // Our own windows get our process id whatever the window reports, so that the core can
            // tell them apart by the `ownPid` passed to list(). An unknown pid leaves the entry's
            // default.
            if (w.ours)
                e.pid = ownPid;
            else if (w.pid > 0)
                e.pid = w.pid;
            e.number = w.id;
            e.bounds = NotchCore::WindowListEntry::Bounds{double(w.frame.x()), double(w.frame.y()),
                                                          double(w.frame.width()), double(w.frame.height())};
            e.alpha = w.opacity;
            entries.push_back(e);
        }
        // Answers from the same snapshot as `entries`, so the two cannot disagree about a window
        // that changes meanwhile. The handle is the window's id, by which the loop below finds the
        // window again.
        const auto windowsOf = [&all](std::int64_t pid) {
            std::vector<NotchCore::ProcessWindow> windows;
            for (const Platform::ManagedWindow& w : all)
                if (w.pid == pid)
                    windows.push_back({w.id, NotchCore::WindowHandle(w.id), toRect(w.frame), w.minimized});
            return windows;
        };
        for (const NotchCore::ListedWindow& l :
             NotchCore::WindowArrangement::list(entries, ownPid, toRect(screenFrame), windowsOf)) {
            // The class name and the desktop id come from the managed window with the same id.
            const auto it = std::find_if(all.begin(), all.end(), [&](const auto& w) { return w.id == l.handle; });
            DesktopWindow d;
            d.id = Platform::WindowId(l.handle);
            d.frame = toQRect(l.frame);
            if (it != all.end()) {
                d.appName = QString::fromStdString(NotchCore::WindowArrangement::appName(it->className.toStdString()));
                d.desktopId = it->desktopId;
            } else {
                d.appName = QString::fromUtf8(NotchCore::WindowArrangement::kUnknownAppName);
            }
            listed.push_back(d);
        }
    }
    // Worked out before `listed` is moved away below. With no windows the library is not asked at
    // all.
    std::vector<NotchCore::WindowPreset> presets =
        listed.empty() ? std::vector<NotchCore::WindowPreset>{} : NotchCore::PresetLibrary::presets(int(listed.size()));
    // Equality covers the frame too, so a window that has only moved also counts as a change,
    // while an identical list emits nothing.
    if (listed != m_listed) {
        m_listed = std::move(listed);
        emit windowsChanged();
    }
    if (presets != m_presets->list) {
        m_presets->list = std::move(presets);
        emit presetsChanged();
    }
}

void WindowService::apply(const QString& presetID, const QRect& screenFrame)
{
    const auto& presets = m_presets->list;
    const auto preset = std::find_if(presets.begin(), presets.end(),
                                     [&](const auto& p) { return QString::fromStdString(p.id) == presetID; });
    // An id that is not in the current list, or an empty window list, ends here without a signal
    // or a log line.
    if (preset == presets.end() || m_listed.empty())
        return;
    // These are the frames from the last refresh(), in the listed order, front to back.
    std::vector<NotchCore::ListedWindow> windows;
    for (const DesktopWindow& w : m_listed)
        windows.push_back({w.id, w.id, 0, toRect(w.frame)});
    const double gap = m_prefs ? m_prefs->windowGap() : 0;
    const auto plan =
        m_presets->arrangement.apply(windows, *preset, toRect(m_windowManager.visibleFrame(screenFrame)), gap,
                                     [this](NotchCore::WindowHandle handle) -> std::optional<NotchCore::Rect> {
                                         // The frame as it is now, since a window may have moved
                                         // since the last refresh(); none if it can no longer be
                                         // read.
                                         const auto frame = m_windowManager.frame(Platform::WindowId(handle));
                                         return frame ? std::optional(toRect(*frame)) : std::nullopt;
                                     });
    if (!plan)
        return;
    // A refused move leaves the window where it was; the arrangement counts as applied all the same.
    for (const auto& move : plan->moves)
        m_windowManager.setFrame(Platform::WindowId(move.window), toQRect(move.frame));
    // Raised after all the moves and in the plan's order. Each activation puts its window on top,
    // so the last one ends up in front.
    for (const NotchCore::WindowHandle handle : plan->raise)
        m_windowManager.activate(Platform::WindowId(handle));
    // Both activePresetID and canDismantle notify through this signal, and the arrangement has
    // already taken its new state.
    emit arrangementChanged();
    Log::info(QString::fromStdString(plan->logLine));
}

void WindowService::dismantle()
{
    const NotchCore::PresetArrangement::Plan plan = m_presets->arrangement.dismantle();
    // Only frames are put back; no window is raised. The plan is not optional as in apply(), so
    // the log line and the signal follow even when it holds no moves.
    for (const auto& move : plan.moves)
        m_windowManager.setFrame(Platform::WindowId(move.window), toQRect(move.frame));
    Log::info(QString::fromStdString(plan.logLine));
    emit arrangementChanged();
}

QString WindowService::activePresetID() const
{
    const auto& id = m_presets->arrangement.activePresetID();
    return id ? QString::fromStdString(*id) : QString();
}

bool WindowService::hasIcon(const QString& desktopId) const
{
    if (!m_entries || desktopId.isEmpty())
        return false;
    const auto entry = m_entries->find(desktopId);
    // An entry alone is not enough, as its icon may be missing from the theme. The page then gets
    // an empty source instead of an address that yields no picture.
    return entry && !m_entries->icon(*entry).isNull();
}

QVariantList WindowService::windowsVariant() const
{
    QVariantList out;
    for (const DesktopWindow& w : m_listed) {
        // The id is percent-encoded so that a space, "#" or "/" in it cannot change how the
        // address is read: "my app" becomes "my%20app". WindowIconProvider decodes it.
        const QString icon = hasIcon(w.desktopId)
            ? QStringLiteral("image://%1/%2")
                  .arg(QLatin1String(kIconProvider), QString::fromUtf8(QUrl::toPercentEncoding(w.desktopId)))
            : QString();
        out.append(QVariantMap{
            {QStringLiteral("id"), w.id}, {QStringLiteral("appName"), w.appName}, {QStringLiteral("icon"), icon}});
    }
    return out;
}

QVariantList WindowService::presetsVariant() const
{
    QVariantList out;
    for (const NotchCore::WindowPreset& p : m_presets->list) {
        QVariantList blocks;
        // A QRectF reaches QML as a rect value with x, y, width and height, so no map is needed.
        for (const QRectF& r : tileBlocks(p))
            blocks.append(r);
        out.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(p.id)},
                               {QStringLiteral("name"), QString::fromStdString(p.name)},
                               {QStringLiteral("blocks"), blocks}});
    }
    return out;
}

std::optional<Platform::ManagedWindow> WindowService::windowAt(QPoint global) const
{
    return m_windowManager.windowAt(global);
}

std::optional<QRect> WindowService::frame(Platform::WindowId id) const
{
    return m_windowManager.frame(id);
}

QRect WindowService::visibleFrame(const QRect& screenFrame) const
{
    return m_windowManager.visibleFrame(screenFrame);
}

// Calls `done` on one of three paths: at once with false if the request fails, at once with true
// if the frame already fits, or later from the poll. Callers must be ready for it to run before
// this function returns.
void WindowService::moveAndRaise(Platform::WindowId id, const QRect& frame, std::function<void(bool moved)> done)
{
    if (!m_windowManager.setFrame(id, frame)) {
        done(false);
        return;
    }
    // Raised before the move is confirmed, so a window that keeps its old frame still comes to the
    // front.
    m_windowManager.activate(id);
    // The window manager answers in its own time: the frame is read until it shows the move.
    if (m_windowManager.hasFrame(id, frame)) {
        done(true);
        return;
    }
    // Shared because the callback has to cancel its own timer, whose handle exists only once
    // every() has returned.
    struct Wait {
        Platform::TimerHandle poll;
        double deadline = 0;
    };
    auto wait = std::make_shared<Wait>();
    wait->deadline = m_clock.uptime() + kMoveTimeout;
    wait->poll = m_clock.every(kMovePoll, this, [this, id, frame, wait, done = std::move(done)] {
        // The frame is read before the deadline is tested, so a move that lands just in time for
        // the last poll still counts.
        const bool moved = m_windowManager.hasFrame(id, frame);
        // With a poll each 0.05 s and a limit of 1.0 s, the twentieth poll falls on the deadline.
        // The 1e-9 absorbs rounding in the times, which could otherwise cost one more poll.
        if (!moved && m_clock.uptime() < wait->deadline - 1e-9)
            return;
        // Cancelled before `done` runs, so that nothing `done` does can let another poll report a
        // second time.
        wait->poll.cancel();
        done(moved);
    });
}
