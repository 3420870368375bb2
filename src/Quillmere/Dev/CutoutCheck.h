#pragma once

#include <QList>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>

class NotchManager;
class NotchState;
class Prefs;
class QQmlEngine;
namespace Platform {
class TextMeasurer;
}

/// Renders every notch state that shows something beside the camera cut-out, off screen at
/// this machine's cut-out size, and checks which of the views' probes reach under the
/// camera. GUI thread only.
class CutoutCheck {
public:
    CutoutCheck() = delete;

    /// What a run reads. The engine's views get the live stores; `manager` may be null.
    struct Context {
        QQmlEngine& engine;
        const Prefs& prefs;
        const NotchManager* manager = nullptr;
        const Platform::TextMeasurer& measurer;
    };

    /// The cut-out size used without a notch-style screen.
    static constexpr QSizeF kFallbackBase{185, 32};
    /// Width of the strip each case is drawn on; the cut-out sits in its middle.
    static constexpr double kStripWidth = 800;

    /// Writes one image per case and "report.txt" into the folder `dir`, logs a summary and
    /// returns when done; spins the event loop for a moment per case.
    static void run(const QUrl& dir, const Context& context);

    /// Draws `state` in the check's harness with `content` ("band", "search", "closed" or
    /// "agent") for a cut-out of `base`, writes the picture to `imagePath` (a failure is
    /// ignored) and returns the frames its views reported.
    static QMap<QString, QRectF> measure(QQmlEngine& engine, NotchState& state, const QString& content, QSizeF base,
                                         const QString& imagePath);
    /// The cut-out in the middle of the strip.
    static QRectF cutout(QSizeF base) { return {(kStripWidth - base.width()) / 2, 0, base.width(), base.height()}; }

    /// How one case came out.
    struct Outcome {
        QString line;
        bool clear = false;
    };
    /// The report line of a case `width` points wide whose views reported `probes`: an UNDER
    /// line with the depth of each probe under `cutout`, an OK line with each probe's
    /// clearance, or a NO PROBES line when nothing was reported (never clear: an empty
    /// report shows nothing was measured, not that nothing reaches under).
    static Outcome outcome(const QString& name, int width, const QMap<QString, QRectF>& probes, const QRectF& cutout);
    /// The report's lines: the notch size and page count, the summary, an empty line, then
    /// each case's line.
    static QStringList report(QSizeF base, int pages, const QList<Outcome>& outcomes);
    /// The case names in report order.
    static QStringList caseNames();
};
