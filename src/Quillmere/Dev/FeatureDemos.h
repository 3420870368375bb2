#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AgentStore;
class CalendarStore;
class FileShelf;
class MusicController;
class NotchManager;
class Prefs;
class QuickSearch;
class TimerStore;

namespace Platform {
class Clock;
}

/// Short scripted clips that drive the real notch and stores with demo data, so each feature
/// can be shown or recorded on demand. Every clip starts and ends with the return to normal,
/// so it leaves the application as it found it. GUI thread only.
class FeatureDemos {
public:
    /// What the clips drive. The Shell hands over its own objects; the hooks stand for what
    /// lies above this room (the return to normal) or beside it (the snapping and capture demos).
    struct Stage {
        Platform::Clock& clock;
        Prefs& prefs;
        MusicController& music;
        TimerStore& timers;
        CalendarStore& calendar;
        FileShelf& shelf;
        AgentStore& agents;
        NotchManager& notches;
        QuickSearch& search;
        std::function<void()> revertToNormal;
        std::function<void()> snapDemo;
        std::function<void()> captureDemo;
        /// The sample files shown in the drawer (made on demand).
        std::function<QList<QUrl>()> demoFiles;
    };

    struct Step {
        double at = 0;
        std::function<void()> run;
    };
    struct Demo {
        QString name;
        QList<Step> steps;
        double length = 0;
    };

    /// Every clip, in a fixed order; names are unique.
    static QList<Demo> all(const std::shared_ptr<const Stage>& stage);
    /// One line per clip, "name length" (the length with at least one decimal), each ending
    /// in a line break.
    static QString list();

    /// "list" writes list() to `out` (default: quillmere-demos.txt in the output folder);
    /// another name plays that clip on the stage's clock, or only logs when no clip has it.
    static void run(const Stage& stage, const QString& name, const std::optional<QString>& out);
};
