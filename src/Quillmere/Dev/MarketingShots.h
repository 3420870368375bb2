#pragma once

#include "Platform/WebServices.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class NotchManager;
class Prefs;
class QQmlEngine;
namespace Platform {
class Clock;
class DesktopEntries;
class Launcher;
class TextMeasurer;
class WebClient;
} // namespace Platform

/// Renders pictures of the notch (pages, closed bands, toasts, timers) from fresh stores
/// filled with sample data, into transparent PNG images at the notch's real size. The live
/// stores are never touched. GUI thread only.
class MarketingShots {
public:
    MarketingShots() = delete;

    /// What a run reads. The live engine's instances (preferences, window service, stats
    /// and the rest) serve the pictures' views, but for the stores a run makes itself.
    struct Context {
        QQmlEngine& engine;
        const Prefs& prefs;
        const NotchManager* manager = nullptr;
        const Platform::TextMeasurer& measurer;
        Platform::Clock& clock;
        Platform::WebClient& web;
        Platform::WebServices services;
        const Platform::DesktopEntries& entries;
        Platform::Launcher& launcher;
    };

    /// The cut-out size used without a notch-style screen.
    static constexpr QSizeF kFallbackBase{220, 38};
    /// How long the views settle before they are captured.
    static constexpr double kSettleSeconds = 2.5;

    /// One sample track of the pictures.
    struct Track {
        QString title;
        /// What the catalogue's track names are matched against.
        QString shortTitle;
        QString artist;
        QString album;
        double duration = 0;
        double position = 0;
    };
    static Track firstTrack();
    static Track secondTrack();

    /// How a run ended: the images written and those that could not be.
    struct Result {
        int written = 0;
        int failed = 0;
    };

    /// Looks up the first sample track's artwork, then renders every picture into the folder
    /// `dir` and logs how many were written; returns at once. `done` (may be empty) runs
    /// after the log line.
    static void run(const QUrl& dir, const Context& context, std::function<void(Result)> done = {});

    /// The picture names in capture order.
    static QStringList shotNames();

    /// The catalogue search for the first sample track's artwork.
    static QUrl searchUrl(const Platform::WebServices& services);
    /// The large artwork address from a catalogue answer: the first result whose track name
    /// begins with `shortTitle`, else the first result; none for any other answer.
    static std::optional<QUrl> artworkUrl(const QByteArray& body, const QString& shortTitle);

    /// The generated cover of the demo tracks.
    static QImage cover();
    /// The second sample track's cover; the generated one when it cannot be loaded.
    static QImage secondCover();
    /// The four sample files of the file drawer, made in the temporary folder ("Pitch
    /// deck.pdf", "Moodboard.png", "Notes.md", "Launch video.mov"); the picture and the
    /// notes are written again each time, the others only made when missing.
    static QList<QUrl> demoFiles();
};
