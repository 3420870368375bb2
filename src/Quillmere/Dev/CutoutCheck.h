#pragma once

#include <QUrl>

/// Renders notch states off screen and checks which views reach under the camera cut-out.
struct CutoutCheck {
    /// Writes one image per case and a text report into the folder `dir`.
    static void run(const QUrl& dir);
};
