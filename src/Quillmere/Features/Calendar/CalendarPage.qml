import QtQuick
import Quillmere.Design
import Quillmere.Features.Calendar

// The calendar page: today's date on the left, the coming events in a card on the right;
// without a readable calendar, a placeholder that asks for one.
Item {
    id: root

    property CalendarStore cal: null
    // The moment the page is drawn for.
    property date now: new Date()
    readonly property bool hasAccess: cal ? cal.hasAccess : false
    // The sequence of item ids, whose changes the list card animates.
    readonly property string itemIds: cal ? cal.itemList.map((item) => item.id).join("\n") : ""

    // The page spring between the placeholder and the content; the smooth one for the list.
    SpringAnimator { id: accessMotion; preset: SpringAnimator.Page; target: root.hasAccess ? 1 : 0 }
    SpringAnimator { id: listMotion; preset: SpringAnimator.Hover; target: 1 }
    onItemIdsChanged: {
        listMotion.jumpTo(0.4);
        listMotion.target = 1;
    }

    EmptyState {
        objectName: "accessNeeded"
        anchors.fill: parent
        visible: !root.hasAccess
        opacity: 1 - accessMotion.value
        symbol: "calendar"
        title: qsTr("Calendar access needed")
        detail: qsTr("Quillmere reads your events to show what's next.")
        actionTitle: qsTr("Allow access")
        onAction: if (root.cal) root.cal.requestAccess()
    }

    Row {
        objectName: "calendarContent"
        anchors.fill: parent
        spacing: 12
        visible: root.hasAccess
        opacity: accessMotion.value
        // Opening the page is the user's way to see calendar changes at once.
        onVisibleChanged: if (visible && root.cal) root.cal.refresh()
        Component.onCompleted: if (visible && root.cal) root.cal.refresh()

        Column {
            objectName: "dateColumn"
            width: 120
            topPadding: 4
            bottomPadding: 4

            Text {
                objectName: "weekday"
                height: 24
                verticalAlignment: Text.AlignVCenter
                text: EventText.weekday(root.now)
                font.family: "Inter"
                font.pixelSize: 16
                font.weight: Font.Medium
                color: DS.N.today
            }
            Text {
                objectName: "dayOfMonth"
                height: 56
                verticalAlignment: Text.AlignVCenter
                text: EventText.dayOfMonth(root.now)
                font.family: "Inter"
                font.pixelSize: 56
                font.weight: Font.Medium
                font.letterSpacing: -1.12
                color: "white"
            }
            Text {
                objectName: "month"
                height: 24
                verticalAlignment: Text.AlignVCenter
                text: EventText.month(root.now)
                font.family: "Inter"
                font.pixelSize: 16
                font.weight: Font.Medium
                color: DS.N.muted
            }

            TapHandler {
                onTapped: if (root.cal) root.cal.openCalendarApp()
            }
        }

        Rectangle {
            objectName: "listCard"
            width: parent.width - 120 - parent.spacing
            height: parent.height
            radius: 24
            color: DS.N.card
            clip: true

            Item {
                anchors.fill: parent
                opacity: listMotion.value

                Column {
                    objectName: "nothingComingUp"
                    anchors.centerIn: parent
                    spacing: 4
                    visible: !root.cal || root.cal.itemList.length === 0

                    Glyph {
                        anchors.horizontalCenter: parent.horizontalCenter
                        symbol: "checkmark.circle"
                        font.pixelSize: 22
                        color: DS.N.muted
                    }
                    Text {
                        text: qsTr("Nothing coming up")
                        font.family: "Inter"
                        font.pixelSize: 16
                        font.weight: Font.Medium
                        font.letterSpacing: -0.48
                        color: DS.N.muted
                    }
                }

                Flickable {
                    objectName: "eventList"
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    contentHeight: rows.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    visible: !nothing.visible
                    readonly property Item nothing: parent.children[0]

                    Column {
                        id: rows
                        width: parent.width

                        Repeater {
                            model: root.cal ? root.cal.itemList : []

                            delegate: Column {
                                id: entry
                                required property var modelData
                                required property int index
                                readonly property bool last: index === (root.cal ? root.cal.itemList.length - 1 : 0)
                                objectName: "row-" + modelData.id
                                width: rows.width

                                Item {
                                    width: parent.width
                                    height: (entry.modelData.allDay ? 22 : 44) + 24

                                    Row {
                                        visible: entry.modelData.allDay
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 8
                                        Rectangle {
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: 22
                                            height: 22
                                            radius: 11
                                            color: entry.modelData.color
                                            Glyph {
                                                anchors.centerIn: parent
                                                symbol: "calendar"
                                                font.pixelSize: 11
                                                font.weight: Font.DemiBold
                                                color: "white"
                                            }
                                        }
                                        Text {
                                            objectName: "allDayTitle"
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: Math.min(implicitWidth, entry.width - 22 - 8 - 8 - allDayText.implicitWidth - 8)
                                            text: entry.modelData.title
                                            textFormat: Text.PlainText
                                            font.family: "Inter"
                                            font.pixelSize: 16
                                            font.weight: Font.Medium
                                            color: "white"
                                            maximumLineCount: 1
                                            elide: Text.ElideRight
                                        }
                                    }
                                    Text {
                                        id: allDayText
                                        objectName: "allDayWhen"
                                        visible: entry.modelData.allDay
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: EventText.dayPrefix(entry.modelData, root.now) + qsTr("all-day")
                                        font.family: "Inter"
                                        font.pixelSize: 14
                                        color: "white"
                                    }

                                    EventLabel {
                                        visible: !entry.modelData.allDay
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: parent.width - times.width - 8
                                        height: 44
                                        event: entry.modelData
                                    }
                                    Column {
                                        id: times
                                        visible: !entry.modelData.allDay
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        Text {
                                            objectName: "startTime"
                                            anchors.right: parent.right
                                            text: EventText.dayPrefix(entry.modelData, root.now)
                                                  + EventText.clockTime(entry.modelData.start)
                                            font.family: "Inter"
                                            font.pixelSize: 14
                                            color: "white"
                                        }
                                        Text {
                                            objectName: "endTime"
                                            anchors.right: parent.right
                                            text: EventText.clockTime(entry.modelData.end)
                                            font.family: "Inter"
                                            font.pixelSize: 14
                                            font.letterSpacing: -0.14
                                            color: DS.N.muted
                                        }
                                    }

                                    HoverHandler { id: rowHover }
                                    SurfaceToolTip {
                                        text: entry.modelData.allDay ? ""
                                              : entry.modelData.hasMeeting ? qsTr("Join call") : qsTr("Open in Calendar")
                                        shown: rowHover.hovered
                                    }

                                    TapHandler {
                                        onTapped: {
                                            if (!root.cal)
                                                return
                                            if (entry.modelData.allDay)
                                                root.cal.openCalendarApp()
                                            else
                                                root.cal.join(entry.modelData)
                                        }
                                    }
                                }

                                Rectangle {
                                    objectName: "separator"
                                    visible: !entry.last
                                    width: parent.width
                                    height: 1
                                    color: DS.N.card
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
