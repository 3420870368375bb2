#pragma once

#include "Base/NotchPage.h"

#include <QUrl>

/// Captures the live notch into numbered images.
struct Snapshotter {
    /// A scripted sequence of states (toasts, music, meeting, timer, search).
    static void states(const QUrl& dir);
    /// Frames of the opening and closing animation on `page`.
    static void filmstrip(const QUrl& dir, NotchPage page);
    /// The closed notch, each page and the snap picker in turn.
    static void run(const QUrl& dir);
};
