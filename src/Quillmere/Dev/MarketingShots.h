#pragma once

#include <QUrl>

/// Renders the marketing images.
struct MarketingShots {
    /// Starts rendering into the folder `dir` and returns at once.
    static void run(const QUrl& dir);
};
