#pragma once

#include "App/NotchPage.h"
#include "Features/Alerts/NotchToast.h"
#include "NotchCore/SnapGeometry.h"

#include <QDateTime>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// Inner spacing of a page inside the open panel.
struct NotchInsets {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(double top MEMBER top)
    Q_PROPERTY(double leading MEMBER leading)
    Q_PROPERTY(double bottom MEMBER bottom)
    Q_PROPERTY(double trailing MEMBER trailing)

public:
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    friend bool operator==(const NotchInsets&, const NotchInsets&) = default;
};

/// The observable state of one notch on one screen, and every size rule of the surface.
/// The rules keep no cache: each read computes from the current fields and preferences.
/// All sizes are in points; panel-local, y growing downward. GUI thread only.
class NotchState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the notch's controller")

public:
    /// How a screen's notch is drawn: around a camera cut-out, or as a floating pill.
    enum class Style { notch, pill };
    Q_ENUM(Style)
    /// What the closed band shows.
    enum class Closed { idle, music, timer, agent, event, toast };
    Q_ENUM(Closed)

private:
    Q_PROPERTY(bool isOpen READ isOpen WRITE setIsOpen NOTIFY isOpenChanged)
    Q_PROPERTY(bool contentVisible READ contentVisible WRITE setContentVisible NOTIFY contentVisibleChanged)
    // QML reads the page, the style and the closed kind as their raw strings.
    Q_PROPERTY(QString page READ pageName NOTIFY pageChanged)
    Q_PROPERTY(double pageDirection READ pageDirection NOTIFY pageDirectionChanged)
    Q_PROPERTY(bool snapActive READ snapActive WRITE setSnapActive NOTIFY snapActiveChanged)
    Q_PROPERTY(bool hasSnapHit READ hasSnapHit NOTIFY snapHitChanged)
    Q_PROPERTY(int snapHitLayout READ snapHitLayout NOTIFY snapHitChanged)
    Q_PROPERTY(int snapHitZone READ snapHitZone NOTIFY snapHitChanged)
    Q_PROPERTY(bool fileDragNearby READ fileDragNearby WRITE setFileDragNearby NOTIFY fileDragNearbyChanged)
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY hoveringChanged)
    Q_PROPERTY(bool appeared READ appeared WRITE setAppeared NOTIFY appearedChanged)
    Q_PROPERTY(double nudge READ nudge WRITE setNudge NOTIFY nudgeChanged)
    Q_PROPERTY(bool lyricsOpen READ lyricsOpen WRITE setLyricsOpen NOTIFY lyricsOpenChanged)
    Q_PROPERTY(int windowPresetCount READ windowPresetCount WRITE setWindowPresetCount NOTIFY windowPresetCountChanged)
    Q_PROPERTY(double swipeOffset READ swipeOffset WRITE setSwipeOffset NOTIFY swipeOffsetChanged)
    Q_PROPERTY(QString style READ styleName CONSTANT)
    Q_PROPERTY(QSizeF baseSize READ baseSize CONSTANT)
    Q_PROPERTY(quint32 screenID READ screenID CONSTANT)
    Q_PROPERTY(double topMargin READ topMargin CONSTANT)
    Q_PROPERTY(QString closed READ closedName NOTIFY closedChanged)
    Q_PROPERTY(NotchToast toast READ toastOrEmpty NOTIFY toastChanged)
    Q_PROPERTY(double earOverride READ earOverrideOrZero NOTIFY earOverrideChanged)
    Q_PROPERTY(bool searching READ searching WRITE setSearching NOTIFY searchingChanged)
    Q_PROPERTY(double searchHeight READ searchHeight WRITE setSearchHeight NOTIFY searchHeightChanged)
    Q_PROPERTY(bool timerRunning READ timerRunning WRITE setTimerRunning NOTIFY timerRunningChanged)
    Q_PROPERTY(QString mediaKind READ mediaKind WRITE setMediaKind NOTIFY mediaKindChanged)
    Q_PROPERTY(QVariant upcoming READ upcoming NOTIFY upcomingChanged)
    Q_PROPERTY(QDateTime bandTime READ bandTime NOTIFY bandTimeChanged)

    // The size rules, for the views to bind to.
    Q_PROPERTY(QSizeF openSize READ openSize NOTIFY sizesChanged)
    Q_PROPERTY(QSizeF closedSize READ closedSize NOTIFY sizesChanged)
    Q_PROPERTY(double earWidth READ earWidth NOTIFY sizesChanged)
    Q_PROPERTY(double minBodyWidth READ minBodyWidth NOTIFY sizesChanged)
    Q_PROPERTY(bool hudPanel READ hudPanel NOTIFY sizesChanged)
    Q_PROPERTY(double bandGap READ bandGap CONSTANT)
    Q_PROPERTY(double bandSideWidth READ bandSideWidth NOTIFY sizesChanged)
    Q_PROPERTY(double bandHeight READ bandHeight CONSTANT)

public:
    NotchState(Style style, QSizeF baseSize, quint32 screenID, double topMargin, QObject* parent = nullptr);

    static QString toString(Style style);
    static std::optional<Style> styleFromString(const QString& raw);
    static QString toString(Closed closed);
    static std::optional<Closed> closedFromString(const QString& raw);

    bool isOpen() const { return m_isOpen; }
    void setIsOpen(bool value);
    bool contentVisible() const { return m_contentVisible; }
    void setContentVisible(bool value);
    NotchPage page() const { return m_page; }
    /// +1 when the last page change moved forward, -1 when backward.
    double pageDirection() const { return m_pageDirection; }
    bool snapActive() const { return m_snapActive; }
    void setSnapActive(bool value);
    /// The layout and zone under the pointer while a window is dragged for snapping.
    std::optional<NotchCore::SnapHit> snapHit() const { return m_snapHit; }
    void setSnapHit(std::optional<NotchCore::SnapHit> value);
    bool fileDragNearby() const { return m_fileDragNearby; }
    void setFileDragNearby(bool value);
    bool hovering() const { return m_hovering; }
    void setHovering(bool value);
    bool appeared() const { return m_appeared; }
    void setAppeared(bool value);
    /// A shake counter: each change shakes the surface once.
    double nudge() const { return m_nudge; }
    void setNudge(double value);
    bool lyricsOpen() const { return m_lyricsOpen; }
    void setLyricsOpen(bool value);
    int windowPresetCount() const { return m_windowPresetCount; }
    void setWindowPresetCount(int value);
    double swipeOffset() const { return m_swipeOffset; }
    void setSwipeOffset(double value);

    Style style() const { return m_style; }
    /// Notch: the camera cut-out. Pill: the pill's core.
    QSizeF baseSize() const { return m_baseSize; }
    /// The screen's display number, 0 when it reports none.
    quint32 screenID() const { return m_screenID; }
    /// Distance of the notch body from the panel's top edge.
    double topMargin() const { return m_topMargin; }

    Closed closed() const { return m_closed; }
    void setClosed(Closed value);
    /// The toast the band shows while `closed` is toast.
    const std::optional<NotchToast>& toast() const { return m_toast; }
    void setToast(std::optional<NotchToast> value);
    /// Measured width of each side area for a timer, toast or agent band.
    std::optional<double> earOverride() const { return m_earOverride; }
    void setEarOverride(std::optional<double> value);
    bool searching() const { return m_searching; }
    void setSearching(bool value);
    double searchHeight() const { return m_searchHeight; }
    void setSearchHeight(double value);
    bool timerRunning() const { return m_timerRunning; }
    void setTimerRunning(bool value);
    /// The now-playing media kind's raw value ("music", "video", "movie").
    QString mediaKind() const { return m_mediaKind; }
    void setMediaKind(const QString& value);
    /// The meeting the event band shows (a `calendarItem`), or null: read from the calendar
    /// each time the band is worked out.
    QVariant upcoming() const { return m_upcoming; }
    void setUpcoming(const QVariant& value);
    /// When the band was last worked out (at every change of the stores and every refresh);
    /// the band's texts that count time count from it.
    QDateTime bandTime() const { return m_bandTime; }
    void setBandTime(const QDateTime& value);

    /// Switches to `page`; the direction follows the pages' case order.
    void go(NotchPage page);
    /// Whether stepping by `delta` inside `pages` stays inside it.
    bool canStep(int delta, const QList<NotchPage>& pages) const;
    /// Steps by `delta` inside `pages` (the user's order).
    void step(int delta, const QList<NotchPage>& pages);

    QSizeF openSize() const;
    QSizeF bodySize(NotchPage page) const;
    double minBodyWidth() const;
    QSizeF closedSize() const;
    double earWidth() const;
    bool hudPanel() const;
    NotchInsets insets(NotchPage page) const;
    /// The same for a page's raw string; zero insets for a text that names no page.
    Q_INVOKABLE NotchInsets insets(const QString& page) const;

    /// The open header: the gap over the cut-out, each side's width, and its height.
    double bandGap() const;
    double bandSideWidth() const;
    double bandHeight() const;

signals:
    void isOpenChanged();
    void contentVisibleChanged();
    void pageChanged();
    void pageDirectionChanged();
    void snapActiveChanged();
    void snapHitChanged();
    void fileDragNearbyChanged();
    void hoveringChanged();
    void appearedChanged();
    void nudgeChanged();
    void lyricsOpenChanged();
    void windowPresetCountChanged();
    void swipeOffsetChanged();
    void closedChanged();
    void toastChanged();
    void earOverrideChanged();
    void searchingChanged();
    void searchHeightChanged();
    void timerRunningChanged();
    void mediaKindChanged();
    void upcomingChanged();
    void bandTimeChanged();
    /// Any input of the size rules changed.
    void sizesChanged();

private:
    double earOverrideOrZero() const { return m_earOverride.value_or(0); }
    QString pageName() const { return NotchPages::toString(m_page); }
    QString styleName() const { return toString(m_style); }
    QString closedName() const { return toString(m_closed); }
    NotchToast toastOrEmpty() const { return m_toast.value_or(NotchToast()); }
    bool hasSnapHit() const { return m_snapHit.has_value(); }
    int snapHitLayout() const { return m_snapHit ? m_snapHit->layout : -1; }
    int snapHitZone() const { return m_snapHit ? m_snapHit->zone : -1; }
    template<typename T>
    void assign(T& member, T value, void (NotchState::*changed)(), bool sizeInput);
    void setPage(NotchPage page, double direction);
    /// The part of a notch's cut-out taller than 40 points.
    double tallCutout() const;

    bool m_isOpen = false;
    bool m_contentVisible = false;
    NotchPage m_page = NotchPage::music;
    double m_pageDirection = 1.0;
    bool m_snapActive = false;
    std::optional<NotchCore::SnapHit> m_snapHit;
    bool m_fileDragNearby = false;
    bool m_hovering = false;
    bool m_appeared = false;
    double m_nudge = 0;
    bool m_lyricsOpen = false;
    int m_windowPresetCount = 0;
    double m_swipeOffset = 0;
    const Style m_style;
    const QSizeF m_baseSize;
    const quint32 m_screenID;
    const double m_topMargin;
    Closed m_closed = Closed::idle;
    std::optional<NotchToast> m_toast;
    std::optional<double> m_earOverride;
    bool m_searching = false;
    double m_searchHeight = 112;
    bool m_timerRunning = false;
    QString m_mediaKind = QStringLiteral("music");
    QVariant m_upcoming;
    QDateTime m_bandTime;
};
