import QtQuick
import Quillmere.Design
import Quillmere.Features.Timers

// The timers page: the ringing timer with restart and stop, else the running timer that ends
// first with cancel and pause, else the setup face. Each face enters and leaves blurred.
Item {
    id: root

    property TimerStore timers: null
    readonly property TimersPageModel page: model

    TimersPageModel {
        id: model
        store: root.timers
    }

    BlurReplace {
        objectName: "timerFaces"
        anchors.fill: parent
        preset: SpringAnimator.Page
        // Another ringing timer replaces the ringing face too.
        value: ({ key: model.face === "ringing" ? "ringing " + model.timerId : model.face, face: model.face })
        delegate: Loader {
            readonly property string face: parent && parent.held ? parent.held.face : ""
            sourceComponent: face === "ringing" ? ringingFace : face === "running" ? runningFace : setupFace
        }
    }

    Component {
        id: setupFace
        TimerSetup {
            onStart: (seconds) => model.start(seconds)
        }
    }

    Component {
        id: runningFace
        RunningTimer {
            page: model
        }
    }

    Component {
        id: ringingFace
        RingingTimer {
            page: model
        }
    }
}
