#pragma once

#include <QString>

/// The kind of now-playing media.
enum class MediaKind {
    music, ///< an audio track
    video, ///< a web video
    movie, ///< a film or series on a streaming service
};

inline QString toString(MediaKind kind)
{
    switch (kind) {
    case MediaKind::music:
        return QStringLiteral("music");
    case MediaKind::video:
        return QStringLiteral("video");
    case MediaKind::movie:
        return QStringLiteral("movie");
    }
    return {};
}
