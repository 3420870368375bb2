#pragma once

#include "Base/DisplayStyle.h"
#include "Base/NotchPage.h"
#include "Design/SpringAnimator.h"
#include "Notch/NotchState.h"
#include "Notch/SwipePager.h"
#include "Platform/Clock.h"
#include "Platform/Screens.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class Haptics;
class NotchPanel;
class Prefs;
class QQmlEngine;
class QQuickItem;
class QuickSearch;

/// What every notch of a manager shares: the clock, the preferences, the screens, the
/// trackpad feedback, quick search and the engine of the views (none: panels without views).
/// The manager hands its own to each controller; a test builds one.
struct NotchContext {
    Platform::Clock& clock;
    const Prefs& prefs;
    const Platform::Screens& screens;
    Haptics& haptics;
    QuickSearch& search;
    QQmlEngine* engine = nullptr;
};

/// The notch of one screen: chooses notch or pill and its core size, owns the state and the
/// panel that hosts the root view, and carries out every change of the open state (hover,
/// open, close, pages, search, file drags, swipes). Geometry is in Qt global coordinates
/// (top-left origin); panel-local rectangles are measured from the panel's top-left corner.
/// GUI thread only.
class NotchController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the notch manager")
    Q_PROPERTY(NotchState* state READ statePointer CONSTANT)
    /// The spring of the change in progress; the root view animates with it.
    Q_PROPERTY(SpringAnimator::Preset motion READ motion NOTIFY motionChanged)
    /// The outline's corner radii for the current state.
    Q_PROPERTY(double topRadius READ topRadius NOTIFY radiiChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius NOTIFY radiiChanged)
    /// The camera cut-out's corner radius on this screen.
    Q_PROPERTY(double cutoutCornerRadius READ cutoutCornerRadius CONSTANT)

public:
    static constexpr double kContentDelay = 0.11;
    static constexpr double kCollapseDelay = 0.08;

    /// Builds state, panel and root view for `screen` and shows the panel. `screens` are all
    /// screens of the session (a pill takes its height from the tallest cut-out among them).
    /// Without an engine in `context` the panel is made but no view is loaded into it.
    NotchController(const Platform::ScreenInfo& screen, DisplayStyle forced, const QList<Platform::ScreenInfo>& screens,
                    const NotchContext& context, QObject* parent = nullptr);
    ~NotchController() override;

    const Platform::ScreenInfo& screen() const { return m_screen; }
    NotchState& state() { return *m_state; }
    const NotchState& state() const { return *m_state; }
    NotchPanel& panel() { return *m_panel; }
    /// The panel's frame as placed: centred at the top edge of the screen.
    QRect panelFrame() const { return m_panelFrame; }
    /// The root view, once loaded.
    QQuickItem* rootView() const { return m_rootView; }

    /// Expands the notch; `page` none keeps the current page. A sticky open survives the
    /// pointer being elsewhere until it has once been over the open notch.
    Q_INVOKABLE void open(std::optional<NotchPage> page = std::nullopt, bool sticky = false);
    Q_INVOKABLE void close();
    /// Animated page switch inside the open notch.
    void setPage(NotchPage page);
    Q_INVOKABLE void setPage(const QString& page);
    /// Opens in quick-search mode and takes the keyboard.
    void openSearch();

    /// One pointer position (Qt global coordinates).
    void mouseMoved(QPointF p);
    /// One pointer position while files are dragged.
    void fileDragMoved(QPointF p);
    /// One scroll event aimed at this notch's panel.
    void handleScroll(const ScrollInput& event);

    /// The notch outline on screen for a size of the surface.
    QRectF outlineScreenRect(QSizeF size) const;
    /// The current outline on screen.
    QRectF shapeScreenRect() const;
    /// Where the pointer counts as over the closed notch.
    QRectF hoverRect() const;
    /// Where dragged files open the notch on its files page.
    QRectF fileDropZone() const;
    /// A screen point in the coordinates of the open notch's snap strip.
    QPointF snapLocalPoint(QPointF p) const;

    SpringAnimator::Preset motion() const { return m_motion; }
    /// Runs `change` with `preset` as the spring of the changes it makes.
    void animate(SpringAnimator::Preset preset, const std::function<void()>& change);

    bool isClosing() const { return m_closing; }
    bool isSticky() const { return m_sticky; }
    bool hoveredSinceOpen() const { return m_hoveredSinceOpen; }
    /// A hover-open is waiting for the hover delay.
    bool hoverOpenPending() const { return m_openWork && m_openWork->isActive(); }

    double topRadius() const;
    double bottomRadius() const;
    /// The cut-out's corner radius: a quarter of its height and a little more, whole points.
    static double cutoutRadius(double cutoutHeight);
    /// The file of the panel's whole view.
    static QUrl rootViewUrl();
    double cutoutCornerRadius() const { return cutoutRadius(m_state->baseSize().height()); }

    /// The notch's context menu asks for the settings window on a tab (raw value).
    Q_INVOKABLE void showSettings(const QString& tab);
    /// A later change of the windows page's preset count: the page's width follows it on the
    /// page spring (the count set when the page appears goes straight into the state).
    Q_INVOKABLE void changeWindowPresetCount(int count);
    /// Files dropped on the notch: the drawer gets them and the files page shows.
    Q_INVOKABLE void dropFiles(const QList<QUrl>& urls);
    /// The event glance's camera check: the active notch opens on the mirror page and stays.
    Q_INVOKABLE void checkCamera();

    /// The root view's context menu opened (`area` in panel coordinates) or closed. While it
    /// is open the panel takes the pointer and the keyboard (for Escape), and the pointer
    /// leaving the surface closes nothing, as while any menu is open.
    Q_INVOKABLE void contextMenuShown(bool shown, const QRectF& area = {});
    bool contextMenuOpen() const { return m_menuOpen; }
    /// A press anywhere on the screen (`p` in Qt global coordinates): outside the context
    /// menu it closes the menu.
    void pointerPressed(QPointF p);

signals:
    void motionChanged();
    void radiiChanged();
    /// The settings window is wanted on `tab` (its title, "General", "Playground", …).
    void settingsRequested(const QString& tab);
    /// The active notch (of whichever screen) is wanted open on `page`.
    void activePageRequested(NotchPage page, bool sticky);
    /// Files were dropped on the notch: the drawer keeps them.
    void filesDropped(const QList<QUrl>& urls);
    /// The context menu is to close: Escape, a press outside it, the keyboard going to
    /// another window, or the panel closing.
    void dismissContextMenu();

private:
    NotchState* statePointer() { return m_state.get(); }
    void makeRootView(QQmlEngine& engine);
    void schedule(double delay, std::function<void()> step);
    void cancelOpenWork();

    NotchContext m_context;
    Platform::ScreenInfo m_screen;
    std::unique_ptr<NotchState> m_state;
    std::unique_ptr<NotchPanel> m_panel;
    QRect m_panelFrame;
    QQuickItem* m_rootView = nullptr;
    /// The pending hover-open; cancelling keeps it stored, so a new one is made only after
    /// the pointer has once left.
    std::optional<Platform::TimerHandle> m_openWork;
    bool m_sticky = false;
    bool m_hoveredSinceOpen = false;
    Platform::TimerHandle m_phaseWork;
    bool m_closing = false;
    std::unique_ptr<SwipePager> m_swipe;
    SpringAnimator::Preset m_motion = SpringAnimator::Hover;
    bool m_menuOpen = false;
    QRectF m_menuArea;
};
