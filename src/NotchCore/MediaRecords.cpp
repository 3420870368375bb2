/*
 * Answers fixed questions about media kinds and players by walking short constant lists. A source
 * counts as scriptable by identifier and name together, whereas isScriptableID and sourceRow go by
 * the identifier alone.
 */
#include "NotchCore/MediaRecords.h"

namespace NotchCore {

std::string_view toString(MediaKind kind)
{
    switch (kind) {
    case MediaKind::music: return "music";
    case MediaKind::video: return "video";
    case MediaKind::movie: return "movie";
    }
    return {};
}

std::optional<MediaKind> mediaKindFromString(std::string_view text)
{
    // Text is matched through toString, so both directions share one spelling; a new kind needs a
    // case there and an entry in this list.
    for (MediaKind kind : {MediaKind::music, MediaKind::video, MediaKind::movie}) {
        if (toString(kind) == text)
            return kind;
    }
    return std::nullopt;
}

namespace NowPlaying {

bool Source::scriptable() const
{
    for (const SourceRow& row : kSources) {
        if (row.bundleID == bundleID && row.name == name)
            return true;
    }
    return false;
}

bool Source::isDemo() const
{
    return bundleID.empty() && name == kDemoSourceName;
}

Source demoSource()
{
    return Source{{}, std::string(kDemoSourceName)};
}

bool isScriptableID(std::string_view bundleID)
{
    return sourceRow(bundleID).has_value();
}

std::optional<SourceRow> sourceRow(std::string_view bundleID)
{
    for (const SourceRow& row : kSources) {
        if (row.bundleID == bundleID)
            return row;
    }
    return std::nullopt;
}

} // namespace NowPlaying

} // namespace NotchCore
