/*
 * Turns the core's snap layouts into nested variant maps that QML can read. Each layout is given
 * its tile in the strip, and its zones are resolved against that tile and then shifted to the
 * tile's own origin.
 */
#include "Features/Windows/SnapPickerGeometry.h"

#include "NotchCore/SnapGeometry.h"
#include "NotchCore/SnapLayout.h"

#include <QVariantMap>

namespace {

QVariantMap rectMap(const NotchCore::Rect& r)
{
    return {{QStringLiteral("x"), r.x},
            {QStringLiteral("y"), r.y},
            {QStringLiteral("width"), r.width},
            {QStringLiteral("height"), r.height}};
}

} // namespace

QVariantList SnapPickerGeometry::layouts()
{
    const auto& all = NotchCore::SnapLayouts::all();
    // Tiles and layouts are paired by index below, so tile i must belong to layout i.
    const auto tiles = NotchCore::SnapGeometry::tiles(static_cast<int>(all.size()), kStripWidth);
    QVariantList out;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const NotchCore::Rect& tile = tiles[i];
        QVariantMap layout = rectMap(tile);
        layout[QStringLiteral("name")] = QString::fromStdString(all[i].name);
        QVariantList zones;
        for (const NotchCore::SnapZone& zone : all[i].zones) {
            // Zones are drawn local to their tile.
            NotchCore::Rect r = NotchCore::SnapGeometry::zoneRect(zone.unit, tile);
            // A zone at strip x 210 in a tile at x 200 comes out at x 10.
            r.x -= tile.x;
            r.y -= tile.y;
            zones.append(rectMap(r));
        }
        layout[QStringLiteral("zones")] = zones;
        out.append(layout);
    }
    return out;
}
