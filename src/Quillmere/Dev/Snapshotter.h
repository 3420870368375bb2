#pragma once

#include "Base/NotchPage.h"

#include <QSizeF>
#include <QUrl>

#include <optional>

class CalendarStore;
class MusicController;
class NotchController;
class NotchManager;
class Prefs;
class QuickSearch;
class TimerStore;

namespace Platform {
class Clock;
}

/// Photographs the live notch of the first screen into PNG files: each script drives the real
/// notch and stores, waits a fixed time after each action and copies the notch's part of the
/// panel. The scripts return at once and go on as delayed steps on the stage's clock, one
/// after another; each ends with one log line. Without a notch nothing happens at all.
/// GUI thread only; only the PNG encoding and writing run on a worker thread.
class Snapshotter {
public:
    /// What the scripts drive.
    struct Stage {
        Platform::Clock& clock;
        Prefs& prefs;
        NotchManager& notches;
        MusicController& music;
        CalendarStore& calendar;
        TimerStore& timers;
        QuickSearch& search;
    };

    /// The closed notch, each enabled page and the snap picker: 0-closed.png, 1-music.png, …
    static void run(const Stage& stage, const QUrl& dir);
    /// Thirteen scripted states (toasts, music, meetings, timer, search): 0-unlock.png to
    /// 12-search-answer.png, each 2 s after its action.
    static void states(const Stage& stage, const QUrl& dir);
    /// Frames of the opening and closing animation on `page`, all 760 pt wide:
    /// open-050ms.png … close-500ms.png.
    static void filmstrip(const Stage& stage, const QUrl& dir, NotchPage page);

    /// The part of the panel a capture keeps, in the panel's points: the notch outline (`size`,
    /// centred in the 800-pt panel, `topMargin` below its top) with 40 pt either side and from
    /// the panel's top to 36 pt below the outline.
    static QRectF cropRect(QSizeF size, double topMargin);
    /// Writes one PNG of `notch` to `file` (the open or closed size, or `fixed`); nothing on
    /// any failure.
    static void capture(NotchController& notch, const QString& file, std::optional<QSizeF> fixed = std::nullopt);
};
