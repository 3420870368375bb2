import QtQuick
import Quillmere.Design

// `source` (a texture provider of this item's size: a layer, an Image or a
// ShaderEffectSource) blurred by a Gaussian whose deviation is a quarter of `radius` (the
// softness that radius has always meant in our views), spread beyond the item's bounds by
// three deviations over transparent surroundings. Two passes, across and then down, both into
// textures reduced to the taps' spacing (about half a deviation), so a wide blur costs no more
// than a narrow one; the result is scaled up smoothly. The reduced textures keep their size
// while the radius or the size moves a little (a new texture in every frame of a transition
// costs more than its passes): each side is rounded up to a texture step, and the taps'
// spacing follows from it. A mipmapped source (`layer.mipmap`) keeps wide blurs free of
// aliasing. A blur too narrow to change a pixel by more than about 1 %
// draws the source as it is, in one pass, filtered as the source is (a layer's `smooth`).
// Drawn by shaders: the software scene graph shows nothing. With `drawn` false the result is
// not drawn here but made for whoever draws `result` (a texture provider covering the item
// and `resultReach` around it).
Item {
    id: root

    property var source
    property real radius: 0
    property bool drawn: true
    // Its passes are drawn from the first time it is shown, and follow its size only while it
    // is: a pass that is not drawn asks for a frame at every change of size.
    property bool shownOnce: false
    onVisibleChanged: if (visible) shownOnce = true
    Component.onCompleted: if (visible) shownOnce = true
    readonly property Item result: sharp ? root.source : blurred
    readonly property real resultReach: sharp ? 0 : reach

    readonly property real deviation: Math.max(0.01, radius / 4)
    readonly property int reach: Math.ceil(deviation * 3)
    // The shader's 6 taps on each side cover three deviations; never finer than a pixel.
    readonly property real spacing: Math.max(1, deviation / 2)
    // At a deviation of 0.3 px a pixel's neighbours weigh 0.4 % each.
    readonly property bool sharp: deviation < 0.3
    readonly property size spread: Qt.size(width + 2 * reach, height + 2 * reach)
    readonly property size reduced: Qt.size(Transitions.textureExtent(spread.width / spacing),
                                            Transitions.textureExtent(spread.height / spacing))
    // Finer than `spacing` where the texture was rounded up: the taps then cover a little less
    // than three deviations, renormalised.
    readonly property real spacingX: spread.width / reduced.width
    readonly property real spacingY: spread.height / reduced.height

    component Pass: ShaderEffect {
        x: -root.reach
        y: -root.reach
        width: root.spread.width
        height: root.spread.height
        visible: false
        fragmentShader: Qt.resolvedUrl("shaders/blur.frag.qsb")
    }

    Pass {
        id: across
        property var source: root.source
        property vector4d window: Qt.vector4d(-root.reach / Math.max(1, root.width),
                                              -root.reach / Math.max(1, root.height),
                                              width / Math.max(1, root.width),
                                              height / Math.max(1, root.height))
        property point stride: Qt.point(root.spacingX / Math.max(1, root.width), 0)
        property real deviation: root.deviation / root.spacingX
        property real lod: Math.log2(root.spacingX)
    }

    ShaderEffectSource {
        id: acrossTexture
        sourceItem: root.visible || root.shownOnce ? across : null
        live: root.visible
        hideSource: true
        visible: false
        smooth: true
        textureSize: root.reduced
    }

    Pass {
        id: down
        property var source: acrossTexture
        property vector4d window: Qt.vector4d(0, 0, 1, 1)
        property point stride: Qt.point(0, 1 / Math.max(1, root.reduced.height))
        property real deviation: root.deviation / root.spacingY
        property real lod: 0
    }

    ShaderEffectSource {
        id: blurred
        x: -root.reach
        y: -root.reach
        width: down.width
        height: down.height
        visible: root.drawn && !root.sharp
        sourceItem: root.visible || root.shownOnce ? down : null
        live: root.visible
        hideSource: true
        smooth: true
        textureSize: root.reduced
    }

    ShaderEffect {
        anchors.fill: parent
        visible: root.drawn && root.sharp
        property var source: root.source
    }
}
