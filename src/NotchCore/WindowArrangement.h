#pragma once

#include "NotchCore/Rect.h"
#include "NotchCore/SnapGesture.h"
#include "NotchCore/WindowPreset.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NotchCore {

/// One entry of the window system's list of windows on screen, front to back; a field the
/// window system did not give is absent. Rectangles here are in the window space of
/// SnapNotch (top-left origin of the primary screen, y down).
struct WindowListEntry {
    /// 0 for ordinary windows; docks, bars, menus and overlays have other layers.
    std::optional<int> layer;
    std::optional<std::int64_t> pid;
    std::optional<WindowHandle> number;
    /// The bounds; a missing x, y, width or height counts as 0.
    struct Bounds {
        std::optional<double> x;
        std::optional<double> y;
        std::optional<double> width;
        std::optional<double> height;
    };
    std::optional<Bounds> bounds;
    std::optional<double> alpha;
};

/// One window of a process as the layer that moves windows sees it.
struct ProcessWindow {
    /// What moves and raises it.
    WindowHandle handle = 0;
    /// Its number in the window list, when known.
    std::optional<WindowHandle> number;
    /// None when it cannot be read.
    std::optional<Rect> frame;
    bool minimized = false;
};

/// A window of the windows page.
struct ListedWindow {
    /// The window list's number.
    WindowHandle number = 0;
    /// The matched process window: what is moved and raised.
    WindowHandle handle = 0;
    std::int64_t pid = 0;
    /// The bounds from the window list.
    Rect frame;

    friend bool operator==(const ListedWindow&, const ListedWindow&) = default;
};

/// The window list of the windows page and the presets that arrange it.
namespace WindowArrangement {

/// Most windows listed.
inline constexpr std::size_t kMaxWindows = 4;
/// A listed window is wider and taller than these.
inline constexpr double kMinWidth = 120;
inline constexpr double kMinHeight = 80;
/// A process window matched by its frame must be nearer than this to the list's bounds.
inline constexpr double kMatchDistance = 40;
/// The name of a window whose program has none.
inline constexpr std::string_view kUnknownAppName = "App";

/// The sum of the absolute differences of x, y, width and height; the largest finite
/// number when `frame` is absent.
double dist(const std::optional<Rect>& frame, const Rect& bounds);

/// The frontmost windows of other processes on the screen `screenFrame`, at most
/// kMaxWindows, front to back: ordinary (layer 0) windows not of `ownPid`, not fully
/// transparent, larger than kMinWidth × kMinHeight and centred on the screen, each matched
/// to a process window by number, else by the nearest frame within kMatchDistance, and not
/// minimised. `windowsOf` gives a process's windows; it is asked once per process.
std::vector<ListedWindow> list(const std::vector<WindowListEntry>& entries, std::int64_t ownPid,
                               const Rect& screenFrame,
                               const std::function<std::vector<ProcessWindow>(std::int64_t)>& windowsOf);

/// The program's name to show: `name`, or kUnknownAppName when it is empty.
std::string appName(std::string_view name);

} // namespace WindowArrangement

/// Applying window presets and putting the windows back ("Dismantle"). The frames from
/// before the first preset are kept until a dismantle restores them, however many presets
/// are applied in between.
class PresetArrangement {
public:
    struct Move {
        WindowHandle window = 0;
        Rect frame;
        friend bool operator==(const Move&, const Move&) = default;
    };
    /// What to do, in order: the moves, then raising the windows in `raise` order (the
    /// frontmost window last, so it ends in front), then the log line.
    struct Plan {
        std::vector<Move> moves;
        std::vector<WindowHandle> raise;
        std::string logLine;
        friend bool operator==(const Plan&, const Plan&) = default;
    };

    /// Arranges `windows` into the slots of `preset` on a screen whose windows may fill
    /// `visibleFrame`, `gap` apart. `frameOf` reads a window's frame for the snapshot.
    /// Nothing without windows.
    std::optional<Plan> apply(const std::vector<ListedWindow>& windows, const WindowPreset& preset,
                              const Rect& visibleFrame, double gap,
                              const std::function<std::optional<Rect>(WindowHandle)>& frameOf);
    /// Puts every window of the snapshot back (no raising) and forgets the arrangement.
    Plan dismantle();

    const std::optional<std::string>& activePresetID() const { return m_activePresetID; }
    bool canDismantle() const { return m_canDismantle; }
    const std::vector<Move>& snapshot() const { return m_snapshot; }

private:
    std::vector<Move> m_snapshot;
    std::optional<std::string> m_activePresetID;
    bool m_canDismantle = false;
};

} // namespace NotchCore
