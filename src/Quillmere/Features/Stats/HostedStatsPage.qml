import QtQuick
import Quillmere.Features.Stats

// The stats page as the notch's page host shows it.
StatsPage {
    stats: SystemStats
}
