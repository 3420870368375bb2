#pragma once

namespace Platform {

/// The desktop's window manager, as far as this program needs it. On X11 an EWMH window
/// manager is what lets us read and move other programs' windows, so its presence is
/// what "accessibility trust" means here. GUI thread only.
class WindowManager {
public:
    virtual ~WindowManager() = default;

    /// True when the program may read, move and raise other windows.
    virtual bool isTrusted() const = 0;

};

/// Asks the X server named by $DISPLAY whether an EWMH window manager is running
/// (_NET_SUPPORTING_WM_CHECK on the root window, confirmed on the check window itself).
/// Without an X server it answers false.
class X11WindowManager final : public WindowManager {
public:
    bool isTrusted() const override;
};

} // namespace Platform
