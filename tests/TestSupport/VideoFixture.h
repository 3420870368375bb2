#pragma once

#include <QColor>
#include <QSize>
#include <QString>

namespace Testing {

/// Writes a short video (a few frames of MPEG-4 video in an MP4 file) whose every frame has
/// its left half in `left` and its right half in `right`. With a non-zero `rotation` the
/// stream carries a display matrix (av_display_rotation_set()) asking players to turn the
/// picture by that many degrees clockwise. Returns false (with
/// the reason in `error`) when it cannot be written.
bool writeVideo(const QString& path, QSize size, const QColor& left, const QColor& right, double rotation = 0,
                QString* error = nullptr);

} // namespace Testing
