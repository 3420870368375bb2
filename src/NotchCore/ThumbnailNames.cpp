/*
 * Percent-encodes a path byte by byte into a file URI and, separately, orders the cache's size
 * classes for a lookup, from a table that must stay sorted by rising edge.
 */
#include "NotchCore/ThumbnailNames.h"

#include <array>

namespace NotchCore {

namespace {
constexpr std::array<ThumbnailFlavour, 4> kFlavours{{
    {"normal", 128},
    {"large", 256},
    {"x-large", 512},
    {"xx-large", 1024},
}};

bool keptInUri(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!$&'()*+,-./:=@_~").find(char(c)) != std::string_view::npos;
}
} // namespace

std::string thumbnailUri(std::string_view absolutePath)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    uri.reserve(uri.size() + absolutePath.size());
    for (const char ch : absolutePath) {
        // Unsigned, so that a byte such as 0xC3 indexes kHex with 12 and 3 (giving %C3) and not
        // with a negative number.
        const auto c = static_cast<unsigned char>(ch);
        if (keptInUri(c)) {
            uri += ch;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

std::vector<ThumbnailFlavour> thumbnailFlavours(int edge)
{
    std::size_t first = 0;
    // Stops at the last class even when none is big enough: 200 gives 256, 512, 1024, 128, and
    // 2000 gives 1024, 512, 256, 128.
    while (first + 1 < kFlavours.size() && kFlavours[first].edge < edge)
        ++first;
    std::vector<ThumbnailFlavour> order(kFlavours.begin() + std::ptrdiff_t(first), kFlavours.end());
    for (std::size_t i = first; i > 0; --i)
        order.push_back(kFlavours[i - 1]);
    return order;
}

} // namespace NotchCore
