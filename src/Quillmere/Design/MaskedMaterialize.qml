import QtQuick
import Quillmere.Design

// The blur of a Materialize that leaves it to be drawn elsewhere (`drawnElsewhere`), drawn
// through a mask: for content that otherwise sits in a masked layer, this spares that layer's
// pass in the frames that blur. Draws nothing while `content` does not blur.
MaskEffect {
    id: root

    property Materialize content: null

    visible: content !== null && content.blurring && content.drawnElsewhere
    source: visible ? content.blurResult : null
    sourceOpacity: content?.opacity ?? 1
    // Where this item lies in the blur's result, which covers the content, before its scale,
    // and its reach around.
    sourceWindow: {
        if (!visible)
            return Qt.vector4d(0, 0, 1, 1);
        const c = content;
        // Read here so that the window follows them: the mapping below depends on them.
        const moves = [c.x, c.y, c.scale, c.parent?.x, c.parent?.y, x, y];
        const w = c.width, h = c.height, r = c.blurReach;
        const a = c.mapToItem(root, 0, 0);
        const b = c.mapToItem(root, w, h);
        // Content pixels per pixel here, as a fraction of the result's size.
        const sx = w / Math.max(0.001, b.x - a.x) / (w + 2 * r);
        const sy = h / Math.max(0.001, b.y - a.y) / (h + 2 * r);
        return Qt.vector4d(r / (w + 2 * r) - a.x * sx, r / (h + 2 * r) - a.y * sy,
                           width * sx, height * sy);
    }
}
