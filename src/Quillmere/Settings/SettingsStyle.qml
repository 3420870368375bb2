pragma Singleton
import QtQuick

// The settings window's few colours and text sizes.
QtObject {
    readonly property color background: "#f5f5f7"
    readonly property color sidebar: "#e8e8ed"
    readonly property color selection: "#3d6df2"
    readonly property color panel: "#e9e9ee"
    readonly property color primary: "#1d1d1f"
    readonly property color secondary: "#6e6e73"
    readonly property color tertiary: "#a1a1a6"
    readonly property color green: "#28a745"
    readonly property color red: "#e0443e"
    readonly property int body: 13
    readonly property int callout: 12
    readonly property int caption: 11
    readonly property string mono: "monospace"
}
