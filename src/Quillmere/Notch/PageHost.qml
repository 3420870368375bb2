import QtQuick
import Quillmere.Design
import Quillmere.Notch

// The current page, padded by its insets, sliding in the direction of travel and following
// a swipe in progress. A text that names no page shows as an empty state.
Item {
    id: root

    property NotchState state
    property NotchController controller: null
    // False while the panel has no use for the page: it is then released (and made again
    // when wanted), so a notch that is never opened does not keep a whole page built.
    property bool pageWanted: true
    // A page asked for before the panel opens (at the first hover, or by an event that opens
    // the panel on it) is loaded in the background, so the motion does not wait for it; one
    // asked for in an open panel is there at once.
    property bool buildInBackground: false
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
        // A page changed while the content is hidden (say by an event that opens the panel
        // on it) would slide under the content's own materialise: two blurs for nothing seen.
        slides: root.state ? root.state.contentVisible : true
        sourceComponent: Component {
            // Loads the page's view named by its entry (Base/NotchPage). The view finds the
            // notch's state here, its parent, and asks for a settings tab through it.
            Loader {
                id: pageLoader
                objectName: "page-" + pageName
                active: root.pageWanted
                // Taken once, below: turned off mid-load it would finish the load inside the
                // opening frame. The open's content fades in from nothing, so it can wait.
                asynchronous: false
                // Taken once: the page leaving keeps its own content.
                property string pageName: root.state ? root.state.page : ""
                readonly property NotchState notchState: root.state
                readonly property var controller: root.controller
                signal settingsRequested(string tab)
                onSettingsRequested: (tab) => { if (root.controller) root.controller.showSettings(tab) }
                Component.onCompleted: {
                    pageName = pageName
                    asynchronous = root.buildInBackground
                    const page = PageLabels.source(pageName)
                    if (page.toString() !== "")
                        pageLoader.source = page
                    else
                        pageLoader.sourceComponent = emptyPage
                }
            }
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
