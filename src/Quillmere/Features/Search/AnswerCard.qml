import QtQuick
import QtQuick.Layouts
import Quillmere.Design
import Quillmere.Features.Search

// The card under the search field: a header naming the kind of answer with a way to the
// browser, the body that follows the answer's state, an optional picture, and up to six
// source chips. Everything comes from the model; the body reports its content height.
Rectangle {
    id: root

    property QuickSearch model
    readonly property AnswerCardModel card: AnswerCardModel { search: root.model }
    readonly property real contentHeight: bodyLoader.item ? bodyLoader.item.implicitHeight : 0

    radius: 24
    color: DS.N.card

    onContentHeightChanged: card.reportHeight(contentHeight)

    // The picture comes and goes with the layout around it.
    SpringAnimator {
        id: pictureMotion
        objectName: "pictureMotion"
        preset: SpringAnimator.Hover
        target: root.card.pictureUrl !== "" ? 1 : 0
    }
    Component.onCompleted: card.reportHeight(contentHeight)

    ColumnLayout {
        id: cardColumn
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            objectName: "cardHeader"
            Layout.fillWidth: true
            spacing: 6

            Glyph {
                objectName: "headerSymbol"
                readonly property string name: root.card.headerSymbol
                symbol: name
                font.pixelSize: 11
                color: DS.N.label
            }
            Text {
                objectName: "headerTitle"
                text: root.card.headerTitle
                textFormat: Text.PlainText
                font.family: "Inter"
                font.pixelSize: 12
                font.weight: Font.Medium
                font.letterSpacing: -0.36
                color: DS.N.label
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            PressableStyle {
                objectName: "addKeyButton"
                visible: root.card.showsAddKey
                accessibleName: addKeyLabel.text
                implicitWidth: addKeyLabel.implicitWidth
                implicitHeight: addKeyLabel.implicitHeight
                onClicked: root.card.addKey()
                Text {
                    id: addKeyLabel
                    text: "Add a key for real answers"
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    font.letterSpacing: -0.36
                    color: DS.N.highlight
                }
            }
            Text {
                visible: root.card.showsAddKey
                text: "·"
                color: DS.N.label
            }
            PressableStyle {
                objectName: "openInBrowser"
                accessibleName: openLabel.text
                implicitWidth: openLabel.implicitWidth
                implicitHeight: openLabel.implicitHeight
                onClicked: root.card.openAnswered()
                Text {
                    id: openLabel
                    text: "Open in Google  Ctrl↩"
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    font.letterSpacing: -0.36
                    color: DS.N.label
                }
            }
        }

        RowLayout {
            id: bodyRow
            Layout.fillWidth: true
            Layout.fillHeight: true
            // What slides in stays inside the card and the rows above keep their width.
            Layout.minimumWidth: 0
            Layout.maximumWidth: cardColumn.width
            spacing: 16
            // The picture slides in from the card's edge while the body gives way.
            clip: pictureMotion.running

            Flickable {
                id: scroller
                objectName: "answerBody"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.alignment: Qt.AlignTop
                Layout.minimumWidth: cardColumn.width - (picture.width + bodyRow.spacing) * pictureMotion.value
                clip: true
                contentWidth: width
                contentHeight: root.contentHeight
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.StopAtBounds

                Loader {
                    id: bodyLoader
                    width: scroller.width
                    sourceComponent: {
                        switch (root.card.body) {
                        case "translation": return translationBody
                        case "conversion": return conversionBody
                        case "dictionary": return dictionaryBody
                        case "keyPrompt": return keyBody
                        case "loading": return loadingBody
                        case "failed": return failedBody
                        default: return textBody
                        }
                    }
                }
            }

            Item {
                id: picture
                objectName: "answerPicture"
                readonly property string url: root.card.pictureUrl
                Layout.preferredWidth: 104
                Layout.preferredHeight: 104
                Layout.alignment: Qt.AlignTop
                visible: pictureMotion.value > 0.01
                opacity: pictureMotion.value

                Rectangle {
                    id: pictureMask
                    anchors.fill: parent
                    radius: 16
                    color: DS.N.chip
                }
                Image {
                    id: pictureImage
                    objectName: "pictureImage"
                    anchors.fill: parent
                    source: picture.url
                    asynchronous: true
                    fillMode: Image.PreserveAspectCrop
                    visible: false
                }
                MaskEffect {
                    anchors.fill: parent
                    source: ShaderEffectSource { sourceItem: pictureImage }
                    maskSource: ShaderEffectSource { sourceItem: pictureMask }
                    visible: pictureImage.status === Image.Ready
                }
                MouseArea {
                    id: pictureArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: root.card.openPicture()
                }
                SurfaceToolTip {
                    text: root.card.pictureToolTip
                    shown: pictureArea.containsMouse && text !== ""
                }
            }
        }

        Flickable {
            objectName: "sourceChips"
            visible: root.card.chips.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            clip: true
            contentWidth: chipRow.width
            contentHeight: 24
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds

            Row {
                id: chipRow
                spacing: 6
                Repeater {
                    model: root.card.chips
                    PressableStyle {
                        id: chip
                        required property var modelData
                        objectName: "sourceChip"
                        accessibleName: modelData.title
                        implicitWidth: chipLabel.implicitWidth + 20
                        implicitHeight: 24
                        width: implicitWidth
                        height: 24
                        onClicked: root.card.openSource(modelData.url)
                        Rectangle {
                            width: chip.width
                            height: 24
                            radius: 12
                            color: DS.N.chip
                            Text {
                                id: chipLabel
                                anchors.centerIn: parent
                                text: chip.modelData.title
                                textFormat: Text.PlainText
                                font.family: "Inter"
                                font.pixelSize: 12
                                font.weight: Font.Medium
                                font.letterSpacing: -0.36
                                maximumLineCount: 1
                                color: DS.N.chipText
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: textBody
        TextEdit {
            objectName: "answerText"
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.RichText
            text: root.card.answerText
            font.family: "Inter"
            font.pixelSize: 15
            font.letterSpacing: -0.2
            color: "white"
            onLinkActivated: (link) => root.card.openSource(link)
            Accessible.role: Accessible.StaticText
            Accessible.name: getText(0, length)
        }
    }
    Component {
        id: loadingBody
        Item {
            implicitHeight: shimmer.implicitHeight
            ShimmerText {
                id: shimmer
                objectName: "searching"
                anchors.left: parent.left
                text: "Searching…"
                font: Qt.font({ family: "Inter", pixelSize: 15 })
                active: true
            }
        }
    }
    Component {
        id: failedBody
        Text {
            objectName: "failedMessage"
            text: root.model ? root.model.answerMessage : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: "Inter"
            font.pixelSize: 14
            color: DS.N.muted
        }
    }
    Component {
        id: conversionBody
        ConversionView { c: root.model ? root.model.conversion : ({}) }
    }
    Component {
        id: dictionaryBody
        DictionaryView { entry: root.card.dictionary; voice: Pronouncer }
    }
    Component {
        id: translationBody
        TranslationView { model: root.model; voice: Pronouncer }
    }
    Component {
        id: keyBody
        KeyPrompt { model: root.model }
    }
}
