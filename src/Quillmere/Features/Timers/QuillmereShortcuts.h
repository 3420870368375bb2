#pragma once

/// The phrases of the two timer actions.
struct QuillmereShortcuts {
    /// Refreshes the parameters of the phrases. The desktop keeps no phrase registry: the
    /// actions are methods of our session-bus service, found by introspection, so there is
    /// nothing to refresh.
    static void updateAppShortcutParameters() { }
};
