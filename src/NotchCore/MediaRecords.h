#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace NotchCore {

/// The kind of a now-playing item. The case name is part of the artwork search's cache key.
enum class MediaKind {
    music, ///< an audio track
    video, ///< web video, also live streams
    movie, ///< a film or series of a streaming service
};

/// "music", "video" or "movie".
std::string_view toString(MediaKind kind);
/// The kind named by its case name; nothing for any other text.
std::optional<MediaKind> mediaKindFromString(std::string_view text);

/// One now-playing candidate as a source reports it.
struct MediaItem {
    /// The application that plays it (for web media, the browser).
    std::string bundleID;
    std::string title;
    /// Sources that know no artist put the service or player name here.
    std::string artist;
    std::string album;
    /// Seconds; 0 when the source gives no length.
    double duration = 0;
    /// Seconds, when the candidate was read.
    double position = 0;
    bool playing = false;
    MediaKind kind = MediaKind::music;
    /// Address of an artwork image.
    std::optional<std::string> artURL;
    /// Search term for the artwork search, used when there is no artURL.
    std::optional<std::string> lookup;
    /// A live stream: no timeline.
    bool live = false;

    friend bool operator==(const MediaItem&, const MediaItem&) = default;
};

namespace NowPlaying {

/// A candidate always travels with its player's shuffle state; only players that report
/// shuffle set it.
struct Candidate {
    MediaItem item;
    bool shuffle = false;

    friend bool operator==(const Candidate&, const Candidate&) = default;
};

/// The player of the shown item: its identifier and the name shown to the user.
struct Source {
    std::string bundleID;
    std::string name;

    /// True exactly when both fields equal one row of kSources.
    bool scriptable() const;
    /// The demo track's source.
    bool isDemo() const;

    friend bool operator==(const Source&, const Source&) = default;
};

struct SourceRow {
    std::string_view bundleID;
    std::string_view name;
};

/// The players that give their whole state and take commands themselves, in this order.
/// The first two are the ones whose shuffle state is read and set.
inline constexpr std::array<SourceRow, 3> kSources = {{
    {"com.spotify.client", "Spotify"},
    {"com.apple.Music", "Music"},
    {"com.apple.TV", "TV"},
}};

inline constexpr std::string_view kDemoSourceName = "Mock";

/// The source of the demo track: no identifier, name "Mock". Not scriptable.
Source demoSource();

/// Whether `bundleID` is one of the identifiers of kSources. Such players are read whole
/// on every poll: they are never remembered and never asked for as audio senders.
bool isScriptableID(std::string_view bundleID);

/// The row of kSources with that identifier.
std::optional<SourceRow> sourceRow(std::string_view bundleID);

} // namespace NowPlaying

} // namespace NotchCore
