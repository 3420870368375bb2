#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace NotchCore {

/// The URI of a local file as the desktop's shared thumbnail cache names it: "file://"
/// followed by the absolute path, every byte other than letters, digits and
/// !$&'()*+,-./:=@_~ percent-encoded with upper-case hex digits (as GLib writes file URIs).
std::string thumbnailUri(std::string_view absolutePath);

/// One size class of the thumbnail cache: its folder and the edge its pictures fit in.
struct ThumbnailFlavour {
    std::string_view folder;
    int edge = 0;
    bool operator==(const ThumbnailFlavour&) const = default;
};

/// The cache folders to look in for a picture of `edge` pixels, best first: the smallest
/// size class at least that big, the larger ones upwards, then the smaller ones downwards.
std::vector<ThumbnailFlavour> thumbnailFlavours(int edge);

} // namespace NotchCore
