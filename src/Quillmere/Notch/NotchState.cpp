/*
 * Holds the observable fields of one notch and works out its closed, open and band sizes from them
 * at each read. Most setters go through assign, which signals the field's own change and, for an
 * input of the size rules, sizesChanged as well. go and step choose a page and a direction and
 * leave the storing and signalling to setPage. closedSize builds on earWidth and hudPanel, while
 * openSize takes the search, the snap picker or the current page's bodySize, in that order, and
 * bandSideWidth starts from openSize.
 */
#include "Notch/NotchState.h"

#include "Base/Prefs.h"

#include <algorithm>

namespace {
constexpr double kHoverGrow = 8; // added on each side while hovering
constexpr double kHoverLift = 3; // added below while hovering
constexpr double kIdlePillLift = 2; // the idle pill grows less
constexpr double kEventCard = 60; // the meeting glance below the band
constexpr double kHudPanelExtra = 48; // the level panel below the band
constexpr double kNotchSidePadding = 28;
constexpr double kTallCutout = 40;
constexpr double kNoToastEar = 90;
} // namespace

NotchState::NotchState(Style style, QSizeF baseSize, quint32 screenID, double topMargin, const Prefs& prefs,
                       QObject* parent)
    : QObject(parent), m_prefs(prefs), m_style(style), m_baseSize(baseSize), m_screenID(screenID),
      m_topMargin(topMargin)
{
    // The rules read these preferences; views must hear when they change.
    connect(&prefs, &Prefs::pagesChanged, this, &NotchState::sizesChanged);
    connect(&prefs, &Prefs::hudStyleChanged, this, &NotchState::sizesChanged);
}

QString NotchState::toString(Style style)
{
    return style == Style::notch ? QStringLiteral("notch") : QStringLiteral("pill");
}

std::optional<NotchState::Style> NotchState::styleFromString(const QString& raw)
{
    // Parsing compares against toString, so the two directions cannot drift apart. The match is
    // case-sensitive.
    for (Style s : {Style::notch, Style::pill})
        if (toString(s) == raw)
            return s;
    return std::nullopt;
}

QString NotchState::toString(Closed closed)
{
    switch (closed) {
    case Closed::idle:
        return QStringLiteral("idle");
    case Closed::music:
        return QStringLiteral("music");
    case Closed::timer:
        return QStringLiteral("timer");
    case Closed::agent:
        return QStringLiteral("agent");
    case Closed::event:
        return QStringLiteral("event");
    case Closed::toast:
        return QStringLiteral("toast");
    }
    return {};
}

std::optional<NotchState::Closed> NotchState::closedFromString(const QString& raw)
{
    // A new kind must be added to this list as well as to toString, or its text will not parse
    // back.
    for (Closed c : {Closed::idle, Closed::music, Closed::timer, Closed::agent, Closed::event, Closed::toast})
        if (toString(c) == raw)
            return c;
    return std::nullopt;
}

// An equal value returns without any signal, so repeated writes do not wake the views. The member
// is stored before the signals go out, so a slot that reads the state back sees the new value.
// Pass true for sizeInput whenever a size rule reads the field; otherwise views bound to the sizes
// keep the old result.
template <typename T> void NotchState::assign(T& member, T value, void (NotchState::*changed)(), bool sizeInput)
{
    if (member == value)
        return;
    member = std::move(value);
    emit(this->*changed)();
    // Views bound to the size rules must hear about a change of any of their inputs.
    if (sizeInput)
        emit sizesChanged();
}

void NotchState::setIsOpen(bool value)
{
    assign(m_isOpen, value, &NotchState::isOpenChanged, false);
}

void NotchState::setContentVisible(bool value)
{
    assign(m_contentVisible, value, &NotchState::contentVisibleChanged, false);
}

void NotchState::setSnapActive(bool value)
{
    assign(m_snapActive, value, &NotchState::snapActiveChanged, true);
}

void NotchState::setSnapHit(std::optional<NotchCore::SnapHit> value)
{
    assign(m_snapHit, value, &NotchState::snapHitChanged, false);
}

void NotchState::setFileDragNearby(bool value)
{
    assign(m_fileDragNearby, value, &NotchState::fileDragNearbyChanged, false);
}

void NotchState::setHovering(bool value)
{
    assign(m_hovering, value, &NotchState::hoveringChanged, true);
}

void NotchState::setAppeared(bool value)
{
    assign(m_appeared, value, &NotchState::appearedChanged, false);
}

void NotchState::setNudge(double value)
{
    assign(m_nudge, value, &NotchState::nudgeChanged, false);
}

void NotchState::setLyricsOpen(bool value)
{
    assign(m_lyricsOpen, value, &NotchState::lyricsOpenChanged, true);
}

void NotchState::setWindowPresetCount(int value)
{
    assign(m_windowPresetCount, value, &NotchState::windowPresetCountChanged, true);
}

void NotchState::setSwipeOffset(double value)
{
    assign(m_swipeOffset, value, &NotchState::swipeOffsetChanged, false);
}

void NotchState::setClosed(Closed value)
{
    assign(m_closed, value, &NotchState::closedChanged, true);
}

void NotchState::setEarOverride(std::optional<double> value)
{
    assign(m_earOverride, value, &NotchState::earOverrideChanged, true);
}

void NotchState::setSearching(bool value)
{
    assign(m_searching, value, &NotchState::searchingChanged, true);
}

void NotchState::setSearchHeight(double value)
{
    assign(m_searchHeight, value, &NotchState::searchHeightChanged, true);
}

void NotchState::setTimerRunning(bool value)
{
    assign(m_timerRunning, value, &NotchState::timerRunningChanged, true);
}

void NotchState::setToast(std::optional<NotchToast> value)
{
    assign(m_toast, std::move(value), &NotchState::toastChanged, true);
}

void NotchState::setMediaKind(const QString& value)
{
    assign(m_mediaKind, value, &NotchState::mediaKindChanged, true);
}

void NotchState::setUpcoming(const QVariant& value)
{
    // No sizesChanged here: the event band's size depends on the closed kind, not on which meeting
    // it shows.
    if (m_upcoming == value)
        return;
    m_upcoming = value;
    emit upcomingChanged();
}

void NotchState::setBandTime(const QDateTime& value)
{
    if (m_bandTime == value)
        return;
    m_bandTime = value;
    emit bandTimeChanged();
}

void NotchState::setPage(NotchPage page, double direction)
{
    // Direction first, so observers of the page see the new direction.
    if (m_pageDirection != direction) {
        m_pageDirection = direction;
        emit pageDirectionChanged();
    }
    // There is no check for an unchanged page, so both signals go out on every call; go filters
    // out the current page itself.
    m_page = page;
    emit pageChanged();
    emit sizesChanged();
}

void NotchState::go(NotchPage page)
{
    if (page == m_page)
        return;
    const QList<NotchPage>& order = NotchPages::allCases();
    // indexOf gives -1 for a page outside the case order; it is then treated as the first. Going
    // from index 0 to index 2 gives direction 1, and from 2 to 0 gives -1.
    const qsizetype next = std::max<qsizetype>(order.indexOf(page), 0);
    const qsizetype current = std::max<qsizetype>(order.indexOf(m_page), 0);
    setPage(page, next > current ? 1.0 : -1.0);
}

bool NotchState::canStep(int delta, const QList<NotchPage>& pages) const
{
    // A current page that is not in the list gives -1 and cannot step at all. With three pages and
    // the current one at index 2, a delta of 1 reaches 3 and is refused, while -1 reaches 1 and is
    // allowed.
    const qsizetype i = pages.indexOf(m_page);
    return i >= 0 && i + delta >= 0 && i + delta < pages.size();
}

void NotchState::step(int delta, const QList<NotchPage>& pages)
{
    if (!canStep(delta, pages))
        return;
    // canStep has already proved that the page is in the list and the target index is in range,
    // which at and indexOf rely on here.
    setPage(pages.at(pages.indexOf(m_page) + delta), delta > 0 ? 1.0 : -1.0);
}

double NotchState::tallCutout() const
{
    // A cut-out 52 high gives 12; one of 40 or less gives 0.
    return std::max(m_baseSize.height(), kTallCutout) - kTallCutout;
}

bool NotchState::hudPanel() const
{
    // The toast is tested before it is dereferenced, because the closed kind can be toast while no
    // toast is set.
    return m_closed == Closed::toast && m_toast && m_toast->is<NotchToast::Level>()
        && m_prefs.hudStyle() == QLatin1String("panel");
}

double NotchState::earWidth() const
{
    const bool pill = m_style == Style::pill;
    // The measured width counts for these three kinds only. An override left over from a timer is
    // ignored once the band shows music, an event or nothing.
    if (m_earOverride && (m_closed == Closed::timer || m_closed == Closed::toast || m_closed == Closed::agent))
        return *m_earOverride;
    switch (m_closed) {
    case Closed::idle:
        return 0;
    case Closed::music:
        // A video gets 10 more on each side: 50 on a pill, 52 at a notch.
        return (pill ? 40 : 42) + (m_mediaKind == QLatin1String("video") ? 10 : 0);
    case Closed::timer:
        return pill ? 40 : 42;
    case Closed::agent:
        return pill ? 110 : 99;
    case Closed::event:
        return 70;
    case Closed::toast:
        return m_toast ? m_toast->defaultSideWidth() : kNoToastEar;
    }
    return 0;
}

QSizeF NotchState::closedSize() const
{
    const double ear = earWidth();
    const double g = m_hovering ? kHoverGrow : 0;
    const double lift = m_hovering ? kHoverLift : 0;
    const bool panel = hudPanel();
    const double extra = m_closed == Closed::event ? kEventCard : panel ? kHudPanelExtra : 0;
    const double baseW = m_baseSize.width(), baseH = m_baseSize.height();
    const bool pill = m_style == Style::pill;

    // Comes before the pill cases because the level panel has a fixed width that ignores the ears.
    // Hovering adds 8 on both sides, so a pill's panel grows from 460 to 476, and 3 in height.
    if (panel)
        return {(pill ? 460.0 : 472.0) + 2 * g, baseH + kHudPanelExtra + lift};
    if (pill && m_closed == Closed::idle)
        return {baseW + 2 * g, baseH + (m_hovering ? kIdlePillLift : 0)};
    // The minimum wins over narrow ears: a timer with ears of 40 needs 2 * 40 + 28 = 108 and gets
    // 150, while an agent with ears of 110 gets 248. An event gets at least 360.
    if (pill)
        return {std::max(m_closed == Closed::event ? 360.0 : 150.0, 2 * ear + 28) + 2 * g, baseH + extra + lift};
    // With a base width of 200 and music ears of 42 this is 200 + 84 + 12 = 296, or 312 while
    // hovering.
    return {baseW + 2 * ear + 12 + 2 * g, baseH + extra + lift};
}

QSizeF NotchState::bodySize(NotchPage page) const
{
    // Pages whose size follows the state; every other page has the size of its entry.
    QSizeF size;
    if (page == NotchPage::music) {
        size = m_lyricsOpen ? QSizeF(602, 240) : QSizeF(460, 230);
    } else if (page == NotchPage::timers) {
        size = m_timerRunning ? QSizeF(392, 116) : QSizeF(602, 219);
    } else if (page == NotchPage::windows) {
        const int n = m_windowPresetCount;
        // Each preset takes 86, with gaps of 16 between them and 56 around the row. Five presets
        // give 430 + 64 + 56 = 550; four give 448, which the clamp raises to 460, and seven give
        // 754, cut to 652. Without presets the gap term would turn negative, hence the separate
        // case.
        const double tiles = n <= 0 ? 56.0 : 86.0 * n + 16.0 * (n - 1) + 56.0;
        size = QSizeF(std::clamp(tiles, 460.0, 652.0), 196);
    } else {
        const NotchPages::PageEntry& row = NotchPages::entry(page);
        size = QSizeF(row.width, row.height);
    }
    // Page heights leave room for a band of 40, so a taller cut-out adds only its excess.
    if (m_style == Style::notch)
        size.rheight() += tallCutout();
    // On a pill every page is already wider than the pill's minimum; the rule is the same.
    size.setWidth(std::max(size.width(), minBodyWidth()));
    return size;
}

double NotchState::minBodyWidth() const
{
    // Each side needs 10 per page plus 6, but at least 70, so the floor holds up to six pages and
    // seven need 76. Five pages around a cut-out 200 wide give 2 * (70 + 8 + 20) + 200 = 396. An
    // empty page list counts as one page.
    const double n = std::max<qsizetype>(m_prefs.pages().size(), 1);
    const double centre = m_style == Style::pill ? 16 : m_baseSize.width();
    return 2 * (std::max(10 * n + 6, 70.0) + 8 + 20) + centre;
}

QSizeF NotchState::openSize() const
{
    const bool pill = m_style == Style::pill;
    const double baseW = m_baseSize.width(), baseH = m_baseSize.height();
    // Search wins over the snap picker, and both win over the page. The search height is taken as
    // set, plus the tall part of the cut-out at a notch.
    if (m_searching)
        return pill ? QSizeF(602, m_searchHeight)
                    : QSizeF(kNotchSidePadding + std::max(baseW + 240, 602.0), m_searchHeight + tallCutout());
    if (m_snapActive)
        return pill ? QSizeF(652, 150) : QSizeF(680, std::max(baseH, kTallCutout) + 110);
    const QSizeF body = bodySize(m_page);
    return pill ? body : QSizeF(body.width() + kNotchSidePadding, body.height());
}

NotchInsets NotchState::insets(NotchPage page) const
{
    // Pages whose padding follows the state; every other page has the padding of its entry.
    if (page == NotchPage::music && m_lyricsOpen)
        return {12, 20, 16, 16};
    if (page == NotchPage::timers && m_timerRunning)
        return {12, 12, 12, 12};
    const NotchPages::PageEntry& row = NotchPages::entry(page);
    return {row.top, row.leading, row.bottom, row.trailing};
}

NotchInsets NotchState::insets(const QString& page) const
{
    const std::optional<NotchPage> p = NotchPages::fromString(page);
    return p ? insets(*p) : NotchInsets{};
}

double NotchState::bandGap() const
{
    return m_style == Style::notch ? m_baseSize.width() : 16;
}

double NotchState::bandSideWidth() const
{
    const double w = openSize().width();
    // Takes off the side padding that openSize added for a notch, then the gap, and halves the
    // rest. An open width of 630 around a cut-out of 200 leaves 402, so 201 - 20 = 181 on each
    // side; a pill 602 wide gets 293 - 20 = 273.
    const double side =
        m_style == Style::notch ? (w - kNotchSidePadding - m_baseSize.width()) * 0.5 - 20 : (w - 16) * 0.5 - 20;
    return std::max(side, 0.0);
}

double NotchState::bandHeight() const
{
    // Reads only fields fixed at construction, as bandGap does, which is why both properties can
    // be CONSTANT. Making either depend on changing state would need a notify signal.
    return m_style == Style::notch ? std::max(m_baseSize.height(), kTallCutout) : kTallCutout;
}
