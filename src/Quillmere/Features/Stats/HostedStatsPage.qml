import QtQuick
import Quillmere

// The stats page as the notch's page host shows it.
StatsPage {
    stats: SystemStats
}
