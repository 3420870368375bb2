#pragma once

#include "NotchCore/Rect.h"
#include "NotchCore/SnapGeometry.h"
#include "NotchCore/UnitRect.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace NotchCore {

/// Names one window of another program (on X11 its window id).
using WindowHandle = std::uint64_t;

/// What the snapping gesture sees of one notch. Every point and rectangle of the gesture
/// is in one space: origin at the top-left corner of the primary screen, y growing
/// downwards, the space in which other programs' windows are read and moved.
struct SnapNotch {
    /// Tells the notches apart.
    int id = 0;
    /// The snap picker shows.
    bool snapActive = false;
    /// The highlighted zone of the picker.
    std::optional<SnapHit> snapHit;
    /// The notch's screen: its whole frame, and the part windows may fill.
    Rect screenFrame;
    Rect visibleFrame;
    /// Where hovering opens the notch.
    Rect hoverRect;
    /// The notch's outline as it stands now.
    Rect shapeRect;
};

/// What the gesture reads while it runs; the platform layer answers from the window
/// manager, the notches and the preferences of that moment.
class SnapWorld {
public:
    virtual ~SnapWorld() = default;

    /// Snapping is switched on and other programs' windows may be read and moved.
    virtual bool snappingAllowed() const = 0;
    /// The window that a press at `point` reached; none over the desktop, a bar, or one of
    /// this program's own windows.
    virtual std::optional<WindowHandle> windowAt(Point point) const = 0;
    /// A window's frame; none when it cannot be read.
    virtual std::optional<Rect> frame(WindowHandle window) const = 0;
    /// The first notch whose screen holds `point`.
    virtual std::optional<SnapNotch> notchAt(Point point) const = 0;
    /// A notch as it stands now; none once it has gone.
    virtual std::optional<SnapNotch> notch(int id) const = 0;
    /// `point` in the coordinates of notch `id`'s picker strip.
    virtual Point pickerPoint(int id, Point point) const = 0;
    /// The gap between snapped windows and the screen's edges.
    virtual double windowGap() const = 0;
};

/// Drag-to-notch snapping as a state machine over pointer events: a drag that moves
/// another program's window into the strip at the top of a notch screen opens the notch's
/// snap picker; the zone under the pointer is highlighted and previewed; releasing over it
/// drops the window into that zone. Each event returns what to do, in order.
class SnapGesture {
public:
    using Seconds = std::chrono::duration<double>;

    /// The pointer must move farther than this from the press before a window is taken.
    static constexpr double kGrabDistance = 6;
    /// The taken window must move farther than this before the drag counts as a window drag.
    static constexpr double kMoveThreshold = 3;
    /// Least time between two reads of the taken window's frame before that.
    static constexpr Seconds kCheckInterval{0.05};
    /// The strip that opens the picker: this wide, centred on the notch, this high from the
    /// top of its screen.
    static constexpr double kStripWidth = 440;
    static constexpr double kStripHeight = 70;
    /// The width of the picker's tile strip, for the hit test.
    static constexpr double kPickerWidth = 596;
    /// How far the notch outline grows before the pointer counts as gone.
    static constexpr double kCancelMarginX = 60;
    static constexpr double kCancelMarginY = 80;
    /// From mouse-up to the window's move.
    static constexpr Seconds kDropDelay{0.05};
    /// How long demo() keeps the picker open.
    static constexpr Seconds kDemoHold{2.5};

    /// Set the notch's snapActive and open it without changing its page, not sticky.
    struct OpenPicker {
        int notch = 0;
        friend bool operator==(const OpenPicker&, const OpenPicker&) = default;
    };
    /// Close the notch (its collapse clears snapActive and snapHit).
    struct Close {
        int notch = 0;
        friend bool operator==(const Close&, const Close&) = default;
    };
    /// The notch's snapHit becomes `hit`.
    struct SetHit {
        int notch = 0;
        std::optional<SnapHit> hit;
        friend bool operator==(const SetHit&, const SetHit&) = default;
    };
    /// The alignment tick of the haptics (whatever the haptics preference says).
    struct Tick {
        friend bool operator==(const Tick&, const Tick&) = default;
    };
    /// Show the zone preview at `frame`, gliding there when it shows already.
    struct ShowPreview {
        Rect frame;
        friend bool operator==(const ShowPreview&, const ShowPreview&) = default;
    };
    /// Hide the zone preview at once.
    struct HidePreview {
        friend bool operator==(const HidePreview&, const HidePreview&) = default;
    };
    /// kDropDelay later: move `window` to resolve(`zone`, the visible frame of notch
    /// `notch`'s screen, the window gap), both read then, raise it, and log dropLogLine().
    struct Drop {
        WindowHandle window = 0;
        int notch = 0;
        UnitRect zone;
        std::string zoneId;
        friend bool operator==(const Drop&, const Drop&) = default;
    };
    using Effect = std::variant<OpenPicker, Close, SetHit, Tick, ShowPreview, HidePreview, Drop>;
    using Effects = std::vector<Effect>;

    /// The left button went down at `pointer`.
    Effects mouseDown(const SnapWorld& world, Point pointer);
    /// The pointer moved to `pointer` with the left button down, at `now` on one
    /// monotonic clock.
    Effects mouseDragged(const SnapWorld& world, Point pointer, Seconds now);
    /// The left button went up.
    Effects mouseUp(const SnapWorld& world);
    /// Shows the picker of notch `active` (the active notch; none: nothing) with the left
    /// half of "Halves" highlighted and previewed; call demoEnded() kDemoHold later.
    Effects demo(const SnapWorld& world, const std::optional<SnapNotch>& active);
    Effects demoEnded(int notch);
    /// Notch `notch` has gone away.
    void forget(int notch);

    /// The preview or drop frame of `hit` on a screen whose windows may fill `visibleFrame`;
    /// none for a hit that names no zone.
    static std::optional<Rect> zoneFrame(const SnapHit& hit, const Rect& visibleFrame, double gap);
    /// The log line of a drop into the zone `zoneId`: "Snapped window to <id>" when the
    /// window reached its frame, else a line that says it did not.
    static std::string dropLogLine(std::string_view zoneId, bool moved);

    /// Read-only views of the gesture, for tests and diagnostics.
    enum class Grab { none, noWindow, window };
    Grab grab() const { return m_grab; }
    bool isWindowDrag() const { return m_isWindowDrag; }
    std::optional<int> activeNotch() const { return m_active; }

private:
    void resetGesture();
    void updatePreview(Effects& effects, const std::optional<SnapHit>& hit, const SnapNotch& notch, double gap) const;

    Grab m_grab = Grab::none;
    WindowHandle m_window = 0;
    std::optional<Point> m_grabbedOrigin;
    Point m_downPoint;
    bool m_isWindowDrag = false;
    /// Not reset by a press: checks are spaced across gestures too.
    std::optional<Seconds> m_lastCheck;
    std::optional<int> m_active;
};

} // namespace NotchCore
