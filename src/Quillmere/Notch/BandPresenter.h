#pragma once

#include "Platform/Clock.h"

#include "Base/NotchToast.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// One piece of a band side: a symbol in its cell, a word, a battery, a ring, a level bar, a
/// capture thumbnail or the padlock. Colours are design-token names ("white", "N.muted",
/// "Accent.attention") so the view resolves them against DS.
struct BandPiece {
    Q_GADGET
    QML_VALUE_TYPE(bandPiece)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString tone MEMBER tone)
    Q_PROPERTY(double size MEMBER size)
    Q_PROPERTY(int weight MEMBER weight)
    Q_PROPERTY(double level MEMBER level)
    Q_PROPERTY(bool hasLevel MEMBER hasLevel)
    Q_PROPERTY(bool charging MEMBER charging)
    Q_PROPERTY(QString toolTip MEMBER toolTip)
    Q_PROPERTY(double maxWidth MEMBER maxWidth)
    Q_PROPERTY(QString effect MEMBER effect)
    Q_PROPERTY(QUrl url MEMBER url)
    Q_PROPERTY(bool video MEMBER video)

public:
    /// "symbol", "label", "battery", "ring", "levelBar", "capture" or "unlock".
    QString kind;
    QString symbol;
    QString text;
    QString tone = QStringLiteral("white");
    /// Symbol size in points.
    double size = 0;
    /// CSS-style weight (500 medium, 600 semibold).
    int weight = 400;
    double level = 0;
    /// False for a ring of a device that reported no level.
    bool hasLevel = true;
    bool charging = false;
    QString toolTip;
    /// Longest width before the text is cut in the middle; 0 leaves it whole.
    double maxWidth = 0;
    /// "replace", "bounce" or "variableColor": how a new symbol comes in.
    QString effect;
    QUrl url;
    bool video = false;

    bool operator==(const BandPiece&) const = default;
};

/// What a toast shows on either side of the cut-out, and the level row under the band.
struct ToastFace {
    Q_GADGET
    QML_VALUE_TYPE(toastFace)
    Q_PROPERTY(QVariantList leading READ leadingValues)
    Q_PROPERTY(QVariantList trailing READ trailingValues)
    Q_PROPERTY(double trailingSpacing MEMBER trailingSpacing)
    Q_PROPERTY(bool levelRow MEMBER levelRow)
    Q_PROPERTY(QString levelSymbol MEMBER levelSymbol)
    Q_PROPERTY(double levelValue MEMBER levelValue)

public:
    QList<BandPiece> leading;
    QList<BandPiece> trailing;
    double trailingSpacing = 0;
    /// A volume or brightness toast in the panel style: the sides stay empty.
    bool levelRow = false;
    QString levelSymbol;
    double levelValue = 0;

    QVariantList leadingValues() const;
    QVariantList trailingValues() const;
};

/// A countdown as the timer band reads it.
struct CountdownTimer {
    QDateTime endDate;
    std::optional<double> pausedRemaining;
    double total = 0;
};

/// What the timer band shows: the bell and "Done", or the soonest timer's ring and text.
struct TimerFace {
    Q_GADGET
    QML_VALUE_TYPE(timerFace)
    Q_PROPERTY(bool ringing MEMBER ringing)
    Q_PROPERTY(bool hasTimer MEMBER hasTimer)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(double fraction MEMBER fraction)
    Q_PROPERTY(bool paused MEMBER paused)
    Q_PROPERTY(int seconds MEMBER seconds)
    Q_PROPERTY(int beat MEMBER beat)

public:
    bool ringing = false;
    bool hasTimer = false;
    QString text;
    /// Share of the countdown still to run; 0 for a timer without a length.
    double fraction = 0;
    bool paused = false;
    /// Whole seconds left: the key the text's count-down animation follows.
    int seconds = 0;
    /// Changes about every 1.5 s: each change bounces the ringing bell.
    int beat = 0;

    bool operator==(const TimerFace&) const = default;
};

/// The artwork tile of the music band for a media kind.
struct ArtworkTile {
    Q_GADGET
    QML_VALUE_TYPE(artworkTile)
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(double radius MEMBER radius)
    Q_PROPERTY(double outer MEMBER outer)

public:
    double width = 26;
    double height = 26;
    double radius = 6;
    double outer = 26;

    bool operator==(const ArtworkTile&) const = default;
};

/// Everything the closed band's views compute: what each side shows, the small indicators'
/// geometry and the band's own layout. QML binds to these and only lays out. The singleton
/// reads the time from its engine's clock (Platform::QmlInstances).
class BandPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit BandPresenter(Platform::Clock* clock, QObject* parent = nullptr);
    static BandPresenter* create(QQmlEngine* engine, QJSEngine*);

    // Layout of the band.
    /// Width of each side cell on the notch style; never negative.
    Q_INVOKABLE static double sideCell(double earWidth);
    /// The extra inset of the whole stack: it follows the hovered band's growth.
    Q_INVOKABLE static double stackInset(bool hovering, bool notchStyle);
    Q_INVOKABLE static double rowPaddingX(bool notchStyle);
    Q_INVOKABLE static double rowPaddingY(bool notchStyle);
    /// The band's identity; a new key replaces the whole band.
    Q_INVOKABLE static QString bandKey(const QString& closed, const NotchToast& toast);

    // Toasts.
    Q_INVOKABLE static QString levelSymbol(const QString& kind, double value, bool muted);
    static QString levelSymbol(NotchToast::LevelKind kind, double value, bool muted);
    Q_INVOKABLE static ToastFace toastFace(const NotchToast& toast, bool hudPanel, double earWidth);

    // Timers.
    /// The timer that runs out first against the current time; earlier wins a tie.
    static std::optional<qsizetype> soonest(const QList<CountdownTimer>& timers, const QDateTime& now);
    static TimerFace timerFace(const QList<CountdownTimer>& timers, bool ringing, const QDateTime& tickerNow,
                               const QDateTime& now);
    /// Timers as maps with "endDate", "pausedRemaining" (absent or null while running) and "total".
    Q_INVOKABLE TimerFace timerFace(const QVariantList& timers, bool ringing, const QDateTime& tickerNow) const;

    // Music.
    Q_INVOKABLE static ArtworkTile artworkTile(const QString& mediaKind);

    // Small indicators.
    Q_INVOKABLE static double ringArc(double remaining);
    /// Degrees, clockwise positive: the hand points at the arc's end.
    Q_INVOKABLE static double ringHand(double remaining);
    Q_INVOKABLE static double levelFill(double value, double width);
    Q_INVOKABLE static double batteryFill(double level);
    Q_INVOKABLE static QString levelRingTone(bool hasLevel, double level);
    Q_INVOKABLE static double levelRingTarget(bool hasLevel, double level);
    /// Horizontal offset of the shake at animated value `travel`.
    Q_INVOKABLE static double shakeOffset(double travel);

private:
    QDateTime now() const;

    QPointer<Platform::Clock> m_clock;
};
