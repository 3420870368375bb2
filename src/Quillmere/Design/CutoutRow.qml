import QtQuick

// A side cell, an empty gap over the camera cut-out and a side cell. The leading content
// sits on the left cell's outer edge, the trailing content on the right cell's outer edge;
// the cells never follow their contents, so the gap stays over the cut-out.
Item {
    id: root

    property real side: 0
    property real gap: 0
    property Component leading
    property Component trailing
    property string leadingName: "leading"
    property string trailingName: "trailing"
    readonly property alias leadingItem: leadingLoader.item
    readonly property alias trailingItem: trailingLoader.item

    implicitWidth: 2 * side + gap

    Loader {
        id: leadingLoader
        objectName: root.leadingName
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: root.leading
    }
    Loader {
        id: trailingLoader
        objectName: root.trailingName
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: root.trailing
    }
}
