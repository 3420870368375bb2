/*
 * Runs the notch of one screen: builds its state, panel and QML view, and turns pointer, drag,
 * scroll and menu events into opening, closing and page changes. Opening sets isOpen first and
 * shows the content after a delay; closing hides the content first and collapses later. Both
 * delayed steps share one timer, so a reopening drops a pending collapse and a closing drops a
 * pending reveal. Along the way the panel is switched between taking mouse events and letting them
 * through to what lies below.
 */
#include "Notch/NotchController.h"

#include "Base/Prefs.h"
#include "Features/Search/QuickSearch.h"
#include "Notch/Haptics.h"
#include "Notch/NotchPanel.h"
#include "Platform/Log.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPillWidth = 120;
constexpr double kDefaultCoreHeight = 32;
constexpr double kPillMargin = 4;
constexpr QSizeF kForcedNotch{185, 32};

constexpr double kHoverDown = 4;
constexpr double kHoverAbove = 4;
constexpr double kHoverWiden = 6;
constexpr double kOpenSlack = 8;

constexpr QRectF kDropZoneLocal{60, 0, 680, 240};
constexpr double kDropGrowX = 40;
constexpr double kDropGrowY = 60;
} // namespace

NotchController::NotchController(const Platform::ScreenInfo& screen, DisplayStyle forced,
                                 const QList<Platform::ScreenInfo>& screens, const NotchContext& context,
                                 QObject* parent)
    : QObject(parent), m_context(context), m_screen(screen)
{
    const double top = screen.topInset;
    const bool pill = forced == DisplayStyle::pill || (forced == DisplayStyle::auto_ && top <= 0);
    QSizeF base;
    double margin = 0;
    if (pill) {
        double tallest = 0;
        // A pill takes the tallest inset of all screens as its height: insets of 0 and 38 give 120
        // x 38, and no inset anywhere gives 120 x 32.
        for (const auto& s : screens)
            tallest = std::max(tallest, s.topInset);
        base = QSizeF(kPillWidth, tallest > 0 ? tallest : kDefaultCoreHeight);
        // On a screen with an inset the pill hangs below it: an inset of 38 gives a margin of 42,
        // none gives 4.
        margin = top > 0 ? top + kPillMargin : kPillMargin;
    } else if (top > 0) {
        // The notch is what the two auxiliary areas leave free: 1500 wide with 650 on each side
        // gives 200.
        base = QSizeF(screen.frame.width() - screen.auxiliaryLeftWidth - screen.auxiliaryRightWidth, top);
    } else {
        base = kForcedNotch;
    }
    m_state = std::make_unique<NotchState>(pill ? NotchState::Style::pill : NotchState::Style::notch, base,
                                           screen.number, margin, context.prefs);

    m_panelFrame = NotchPanel::frameFor(screen.frame);
    m_panel = std::make_unique<NotchPanel>(screen.screen.data());
    m_panel->setGeometry(m_panelFrame);
    m_swipe = std::make_unique<SwipePager>(
        *m_state, this, context.prefs, context.clock, context.haptics,
        [this](SwipePager::Animation a, const auto& change) {
            animate(a == SwipePager::Animation::Swipe ? SpringAnimator::Swipe : SpringAnimator::Hover, change);
        });

    if (context.engine)
        makeRootView(*context.engine);
    m_panel->show();
    m_panel->setGeometry(m_panelFrame);

    // The guard turns the callback into a no-op once the controller is gone.
    QPointer<NotchController> self(this);
    m_panel->setOnResignKey([self] {
        if (!self)
            return;
        if (self->m_menuOpen) {
            // Escape, or the keyboard went elsewhere: only the menu goes.
            emit self->dismissContextMenu();
            return;
        }
        // Losing the keyboard closes the notch only during a search; other open pages do not need
        // it.
        if (self->m_state->searching() && self->m_state->isOpen())
            self->close();
    });
    connect(m_state.get(), &NotchState::isOpenChanged, this, [this] {
        if (!m_state->isOpen())
            m_panel->setIgnoresMouseEvents(true);
    });
    for (auto signal : {&NotchState::isOpenChanged, &NotchState::closedChanged, &NotchState::sizesChanged})
        connect(m_state.get(), signal, this, &NotchController::radiiChanged);
}

NotchController::~NotchController()
{
    m_openWork.reset();
    m_phaseWork.cancel();
    // Deleted here, while the state and the panel its bindings use still exist. setParentItem()
    // sets only the visual parent, so it does not hand over ownership.
    if (m_rootView)
        delete m_rootView;
}

QUrl NotchController::rootViewUrl()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Notch/NotchRootView.qml"));
}

void NotchController::makeRootView(QQmlEngine& engine)
{
    QQmlComponent component(&engine, rootViewUrl());
    // Passed as initial properties so that the view's bindings find both objects from their first
    // evaluation.
    QObject* made =
        component.createWithInitialProperties({{QStringLiteral("state"), QVariant::fromValue(m_state.get())},
                                               {QStringLiteral("controller"), QVariant::fromValue(this)}});
    m_rootView = qobject_cast<QQuickItem*>(made);
    if (!m_rootView) {
        // The root may have been created without being an item; deleting null is fine when nothing
        // was made.
        delete made;
        Log::info(QStringLiteral("Cannot show the notch view because it failed to load: ") + component.errorString());
        return;
    }
    m_rootView->setParentItem(m_panel->contentItem());
}

void NotchController::animate(SpringAnimator::Preset preset, const std::function<void()>& change)
{
    // The preset is announced before the change runs, so animations the change triggers already
    // see the right spring.
    if (m_motion != preset) {
        m_motion = preset;
        emit motionChanged();
    }
    change();
}

void NotchController::schedule(double delay, std::function<void()> step)
{
    // There is one slot for delayed steps: scheduling a step discards the one still waiting.
    m_phaseWork.cancel();
    m_phaseWork = m_context.clock.after(delay, this, std::move(step));
}

// Cancels the wait but leaves m_openWork filled, which stops mouseMoved() from starting another
// one. A hover opens again only after m_openWork is reset, for example when the pointer leaves
// hoverRect().
void NotchController::cancelOpenWork()
{
    if (m_openWork)
        m_openWork->cancel();
}

void NotchController::open(std::optional<NotchPage> page, bool sticky)
{
    cancelOpenWork();
    m_sticky = sticky;
    // Together with `sticky`, this keeps the notch open until the pointer has been inside once;
    // after that, leaving closes it.
    m_hoveredSinceOpen = false;
    m_closing = false;
    m_state->setHovering(false);
    m_panel->setIgnoresMouseEvents(false);

    const bool wasOpen = m_state->isOpen();
    // The page changes before isOpen does, so a closed notch opens directly on the requested page.
    if (page && *page != m_state->page())
        animate(wasOpen ? SpringAnimator::Page : SpringAnimator::Open, [&] { m_state->go(*page); });

    if (wasOpen && m_state->contentVisible()) {
        m_phaseWork.cancel();
        return;
    }
    animate(SpringAnimator::Open, [&] { m_state->setIsOpen(true); });
    // Reopening during the collapse delay finds isOpen still true and the content hidden: the
    // content returns without a wait, and the pending collapse is dropped.
    schedule(wasOpen ? 0.0 : kContentDelay,
             [this] { animate(SpringAnimator::Content, [&] { m_state->setContentVisible(true); }); });
}

void NotchController::close()
{
    if (m_menuOpen)
        emit dismissContextMenu();
    cancelOpenWork();
    m_sticky = false;
    m_panel->setIgnoresMouseEvents(true);
    if (m_panel->isKey())
        m_panel->resignKey();

    // A second close(), such as the one from the resign-key handler during a search, must not
    // restart the collapse delay.
    if (!m_state->isOpen() || m_closing)
        return;
    m_closing = true;
    animate(SpringAnimator::Content, [&] {
        m_state->setContentVisible(false);
        m_state->setFileDragNearby(false);
    });
    // isOpen stays true until this step runs, and m_closing marks the time between. Search is
    // detached here and not earlier, so reopening within the delay keeps it attached.
    schedule(kCollapseDelay, [this] {
        m_closing = false;
        animate(SpringAnimator::Collapse, [&] {
            m_state->setIsOpen(false);
            m_state->setSnapActive(false);
            m_state->setSnapHit(std::nullopt);
        });
        if (m_state->searching()) {
            m_state->setSearching(false);
            m_context.search.detach(m_state.get());
        }
    });
}

void NotchController::setPage(NotchPage page)
{
    // The tap needs a real page change that the user can see; choosing the current page or
    // preparing a hidden one is silent.
    if (page != m_state->page() && m_state->contentVisible())
        m_context.haptics.detent(Platform::HapticPattern::Alignment);
    animate(SpringAnimator::Page, [&] { m_state->go(page); });
}

void NotchController::setPage(const QString& page)
{
    // Unknown page names are ignored.
    if (const auto p = NotchPages::fromString(page))
        setPage(*p);
}

void NotchController::openSearch()
{
    // The search is attached and its height set before the searching flag turns on, so whatever
    // reacts to the flag finds both ready.
    m_context.search.attach(m_state.get());
    m_state->setSearchHeight(QuickSearch::kStartHeight);
    if (m_state->isOpen())
        animate(SpringAnimator::Page, [&] { m_state->setSearching(true); });
    else
        m_state->setSearching(true);
    // Sticky, because the pointer may be far away when a search starts. The panel then needs to be
    // key to receive typing.
    open(std::nullopt, true);
    m_panel->makeKey();
}

QRectF NotchController::outlineScreenRect(QSizeF size) const
{
    return QRectF(m_panelFrame.x() + (NotchPanel::kWidth - size.width()) / 2, m_panelFrame.y() + m_state->topMargin(),
                  size.width(), size.height());
}

QRectF NotchController::shapeScreenRect() const
{
    return outlineScreenRect(m_state->isOpen() ? m_state->openSize() : m_state->closedSize());
}

QRectF NotchController::hoverRect() const
{
    const QRectF closed = outlineScreenRect(m_state->closedSize());
    // The top is measured from the screen edge and not from the outline, so the gap above a pill
    // counts as hovering. For a notch at x 700 to 885 and 32 high, on a screen whose top is 0, the
    // area is x 694 to 891 and y -4 to 36.
    const double top = m_screen.frame.top() - kHoverAbove;
    return QRectF(QPointF(closed.left() - kHoverWiden, top),
                  QPointF(closed.right() + kHoverWiden, closed.bottom() + kHoverDown));
}

QRectF NotchController::fileDropZone() const
{
    // After growing, the zone is 680 + 2 * 40 = 760 wide and 240 + 2 * 60 = 360 high, in screen
    // coordinates.
    const QRectF local = kDropZoneLocal.translated(0, m_state->topMargin());
    return local.translated(m_panelFrame.topLeft()).adjusted(-kDropGrowX, -kDropGrowY, kDropGrowX, kDropGrowY);
}

QPointF NotchController::snapLocalPoint(QPointF p) const
{
    const QRectF r = shapeScreenRect();
    const bool pill = m_state->style() == NotchState::Style::pill;
    const double padX = pill ? 28 : 42;
    // Base heights up to 40 give 40 + 25 = 65, the same as a pill; a height of 44 gives 69.
    const double padY = pill ? 65 : std::max(m_state->baseSize().height(), 40.0) + 25;
    return QPointF(p.x() - r.left() - padX, p.y() - r.top() - padY);
}

void NotchController::mouseMoved(QPointF p)
{
    // While a snap is active, pointer moves neither close the notch nor change who gets mouse
    // events.
    if (m_state->snapActive())
        return;
    // The pointer may leave the surface while the menu is open; contextMenuShown(false) evaluates
    // its position afterwards.
    if (m_menuOpen) {
        m_panel->setIgnoresMouseEvents(false);
        return;
    }

    // A notch in its collapse delay is handled as closed below, so hovering it can start a new
    // opening.
    if (m_state->isOpen() && !m_closing) {
        const QRectF grown = shapeScreenRect().adjusted(-kOpenSlack, -kOpenSlack, kOpenSlack, kOpenSlack);
        // The hover area is tested too, since above a pill it reaches the screen edge, beyond the
        // slack around the open outline.
        if (grown.contains(p) || hoverRect().contains(p)) {
            m_panel->setIgnoresMouseEvents(false);
            m_hoveredSinceOpen = true;
            return;
        }
        m_panel->setIgnoresMouseEvents(true);
        // Leaving does not close a search, a sticky notch the pointer has not reached yet, or one
        // with a file drag nearby.
        const bool keep = m_state->searching() || (m_sticky && !m_hoveredSinceOpen) || m_state->fileDragNearby();
        if (!keep)
            close();
        return;
    }

    if (hoverRect().contains(p)) {
        m_panel->setIgnoresMouseEvents(false);
        // An event band takes mouse events but does not open on hover. Resetting the slot lets a
        // new wait start once the band shows something else.
        if (m_state->closed() == NotchState::Closed::event) {
            cancelOpenWork();
            m_openWork.reset();
            return;
        }
        if (!m_state->hovering()) {
            m_context.haptics.hover();
            animate(SpringAnimator::Hover, [&] { m_state->setHovering(true); });
        }
        // Further moves inside the area do not restart the wait, so the delay counts from the
        // first one.
        if (!m_openWork) {
            QPointer<NotchController> self(this);
            m_openWork = m_context.clock.after(m_context.prefs.hoverDelay(), this, [self] {
                if (!self)
                    return;
                self->m_openWork.reset();
                // Pointer and band kind are read when the wait ends, not when it began. An agent
                // band opens the agents page, any other keeps the current page.
                if (self->hoverRect().contains(QPointF(self->m_context.screens.pointer()))) {
                    const bool agent = self->m_state->closed() == NotchState::Closed::agent;
                    self->open(agent ? std::optional(NotchPage::agents) : std::nullopt, false);
                }
            });
        }
        return;
    }

    cancelOpenWork();
    // Emptying the slot lets the next entry start a fresh wait.
    m_openWork.reset();
    if (m_state->hovering())
        animate(SpringAnimator::Hover, [&] { m_state->setHovering(false); });
    m_panel->setIgnoresMouseEvents(true);
}

void NotchController::fileDragMoved(QPointF p)
{
    const bool inside = fileDropZone().contains(p);
    if (inside) {
        if (!m_state->isOpen())
            open(NotchPage::files, false);
        else if (m_state->page() != NotchPage::files)
            setPage(NotchPage::files);
        m_panel->setIgnoresMouseEvents(false);
    }
    // The zone is larger than the surface; this flag stops mouseMoved() from closing the notch
    // while the drag is between the two.
    m_state->setFileDragNearby(inside);
}

void NotchController::handleScroll(const ScrollInput& event)
{
    m_swipe->handleScroll(event);
}

double NotchController::cutoutRadius(double cutoutHeight)
{
    // A height of 32 gives 8.32, rounded to 8; 38 gives 9.88, rounded to 10.
    return std::round(cutoutHeight * 0.26);
}

double NotchController::topRadius() const
{
    if (m_state->style() == NotchState::Style::pill)
        return 0;
    return m_state->isOpen() ? 14 : 6;
}

double NotchController::bottomRadius() const
{
    const NotchState& s = *m_state;
    if (s.isOpen())
        return 32;
    if (s.style() == NotchState::Style::pill) {
        if (s.closed() == NotchState::Closed::event || s.hudPanel())
            return 20;
        // Half the height makes the ends full half circles: 32 high gives 16.
        return s.closedSize().height() * 0.5;
    }
    if (s.hudPanel())
        return 20;
    if (s.closed() == NotchState::Closed::idle)
        return cutoutRadius(s.baseSize().height());
    return 12;
}

void NotchController::showSettings(const QString& tab)
{
    emit settingsRequested(tab);
}

void NotchController::changeWindowPresetCount(int count)
{
    animate(SpringAnimator::Page, [&] { m_state->setWindowPresetCount(count); });
}

void NotchController::contextMenuShown(bool shown, const QRectF& area)
{
    if (shown) {
        // `area` is relative to the panel, while pointerPressed() compares screen points. A
        // repeated call with `shown` true only updates the area.
        m_menuArea = area.translated(m_panelFrame.topLeft());
        if (m_menuOpen)
            return;
        m_menuOpen = true;
        cancelOpenWork();
        m_panel->setIgnoresMouseEvents(false);
        m_panel->makeKey();
        return;
    }
    if (!m_menuOpen)
        return;
    m_menuOpen = false;
    m_menuArea = {};
    // A running search still needs the keyboard, so the panel stays key for it.
    if (m_panel->isKey() && !m_state->searching())
        m_panel->resignKey();
    // Whatever the pointer did meanwhile counts now: away from the surface, it closes.
    mouseMoved(QPointF(m_context.screens.pointer()));
}

void NotchController::pointerPressed(QPointF p)
{
    // Only asks for the dismissal; m_menuOpen stays set until contextMenuShown(false) reports that
    // the menu is gone.
    if (m_menuOpen && !m_menuArea.contains(p))
        emit dismissContextMenu();
}

void NotchController::checkCamera()
{
    emit activePageRequested(NotchPage::mirror, true);
}

void NotchController::dropFiles(const QList<QUrl>& urls)
{
    emit filesDropped(urls);
    setPage(NotchPage::files);
}
