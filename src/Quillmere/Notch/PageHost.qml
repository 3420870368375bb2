import QtQuick
import Quillmere.Design
import Quillmere.Features.Agents
import Quillmere.Features.Calendar
import Quillmere.Features.Files
import Quillmere.Features.Mirror
import Quillmere.Features.Music
import Quillmere.Features.Stats
import Quillmere.Features.Timers
import Quillmere.Features.Windows
import Quillmere.Notch

// The current page, padded by its insets, sliding in the direction of travel and following
// a swipe in progress. Pages not built yet show their title as an empty state.
Item {
    id: root

    property NotchState state
    property NotchController controller: null
    readonly property var insets: state ? state.insets(state.page) : null

    PageTransition {
        id: transition
        objectName: "pageTransition"
        x: (root.insets ? root.insets.leading : 0) + (root.state ? root.state.swipeOffset : 0)
        y: root.insets ? root.insets.top : 0
        width: root.width - (root.insets ? root.insets.leading + root.insets.trailing : 0)
        height: root.height - (root.insets ? root.insets.top + root.insets.bottom : 0)
        key: root.state ? root.state.page : ""
        direction: root.state ? root.state.pageDirection : 1
        sourceComponent: Component {
            Loader {
                objectName: "page-" + pageName
                // Taken once: the page leaving keeps its own content.
                property string pageName: root.state ? root.state.page : ""
                Component.onCompleted: pageName = pageName
                sourceComponent: pageName === "agents" ? agentsPage
                               : pageName === "calendar" ? calendarPage
                               : pageName === "files" ? filesPage
                               : pageName === "stats" ? statsPage
                               : pageName === "timers" ? timersPage
                               : pageName === "windows" ? windowsPage
                               : pageName === "mirror" ? mirrorPage
                               : pageName === "music" ? musicPage
                               : emptyPage
            }
        }
    }

    Component {
        id: agentsPage
        AgentsPage {
            agents: AgentStore
        }
    }

    Component {
        id: calendarPage
        CalendarPage {
            cal: CalendarStore
        }
    }

    Component {
        id: statsPage
        StatsPage {
            stats: SystemStats
        }
    }

    Component {
        id: filesPage
        FilesPage {
            shelf: FileShelf
            fileDragNearby: root.state ? root.state.fileDragNearby : false
        }
    }

    Component {
        id: timersPage
        TimersPage {
            timers: TimerStore
        }
    }

    Component {
        id: windowsPage
        WindowsPage {
            state: root.state
            win: WindowService
            onSettingsRequested: if (root.controller) root.controller.showSettings("permissions")
        }
    }

    Component {
        id: mirrorPage
        MirrorPage {
            m: MirrorModel
        }
    }

    Component {
        id: musicPage
        MusicPage {
            notchState: root.state
        }
    }

    Component {
        id: emptyPage
        EmptyState {
            readonly property string pageName: parent ? parent.pageName : ""
            symbol: PageLabels.symbol(pageName)
            title: PageLabels.title(pageName)
        }
    }
}
