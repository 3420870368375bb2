/*
 * Checks how a file path becomes the file URI that identifies its thumbnail, and in which order
 * the thumbnail sizes are tried for a wanted pixel size. Freedesktop thumbnails are named by the
 * MD5 of that URI, so one character escaped differently would miss an existing picture.
 */
#include "NotchCore/ThumbnailNames.h"

#include <gtest/gtest.h>

using namespace NotchCore;

TEST(ThumbnailNames, FileUriEscapesAsTheDesktopDoes)
{
    struct Case {
        const char* path;
        const char* uri;
    };
    const Case cases[] = {
        {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
        {"/tmp/a b.png", "file:///tmp/a%20b.png"},
        // Kept: ! $ & ' ( ) * + , - . / : = @ _ ~
        {"/x/o!p$q&r(s)t*u+v,w=x@y~z:_-.", "file:///x/o!p$q&r(s)t*u+v,w=x@y~z:_-."},
        // Escaped: ; # ? % [ ] { } ^ | ` " < > and every byte past ASCII.
        {"/x/;#?%[]{}^|`\"<>", "file:///x/%3B%23%3F%25%5B%5D%7B%7D%5E%7C%60%22%3C%3E"},
        {"/x/\xC3\xA9t\xC3\xA9.jpg", "file:///x/%C3%A9t%C3%A9.jpg"},
        {"/x/tab\there\nnewline", "file:///x/tab%09here%0Anewline"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thumbnailUri(c.path), c.uri) << c.path;
}

TEST(ThumbnailNames, FlavoursBestFirst)
{
    using F = ThumbnailFlavour;
    const F normal{"normal", 128}, large{"large", 256}, xl{"x-large", 512}, xxl{"xx-large", 1024};
    EXPECT_EQ(thumbnailFlavours(96), (std::vector<F>{normal, large, xl, xxl}));
    EXPECT_EQ(thumbnailFlavours(128), (std::vector<F>{normal, large, xl, xxl}));
    // Sizes that are large enough come first, smallest leading, then the smaller ones downwards.
    // For 192 that is 256, 512, 1024 and last 128.
    EXPECT_EQ(thumbnailFlavours(192), (std::vector<F>{large, xl, xxl, normal}));
    EXPECT_EQ(thumbnailFlavours(600), (std::vector<F>{xxl, xl, large, normal}));
    // With nothing large enough, the biggest leads.
    EXPECT_EQ(thumbnailFlavours(4000), (std::vector<F>{xxl, xl, large, normal}));
}
