#pragma once

#include <QImage>
#include <QUrl>

/// Renders the marketing images.
struct MarketingShots {
    /// Starts rendering into the folder `dir` and returns at once.
    static void run(const QUrl& dir);
    /// The generated cover art of the demo tracks, 300 × 300.
    static QImage cover();
};
