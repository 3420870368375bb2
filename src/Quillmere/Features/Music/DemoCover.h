#pragma once

#include <QImage>

/// The generated cover art of the demo tracks, 300 × 300.
namespace DemoCover {

QImage image();

} // namespace DemoCover
