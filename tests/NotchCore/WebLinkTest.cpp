/*
 * Tests the checks and cuts applied to links: which texts count as web links, how the host and the
 * last path part are taken out, and how a name is encoded for use in a service address. The three
 * groups are independent of each other, and text that fails a check gives an empty optional.
 */
#include "NotchCore/WebLink.h"

#include <gtest/gtest.h>

using namespace NotchCore;

TEST(WebLink, KeepsOnlyHttpAndHttpsWithAHost)
{
    struct Case {
        const char* text;
        bool kept;
    };
    const Case cases[] = {
        {"https://en.wikipedia.org/wiki/Paris", true},
        {"http://127.0.0.1:8765/x?y=1#z", true},
        {"HTTPS://Example.com", true},
        {"https://user:pw@example.com:443/a", true},
        {"https://[::1]:80/", true},
        {"https://ex\xC3\xA4mple.com/caf\xC3\xA9", true},
        {"javascript:alert", false},
        {"file:///etc/passwd", false},
        {"data:text/html,hi", false},
        {"ftp://example.com/x", false},
        {"quillmere://timer", false},
        {"//example.com/x", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:80/", false},
        {"https://example.com:8o/", false},
        {"https://exa mple.com", false},
        {"https://example.com/a\nb", false},
        {"https://example.com/\"onload", false},
        {"https://example.com/\xff", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(webLink(c.text).has_value(), c.kept) << c.text;
}

TEST(WebLink, HostAndLastPathComponent)
{
    // User part and port are cut off, while percent escapes and the brackets of an IPv6 host stay
    // as written.
    EXPECT_EQ(linkHost("https://www.bbc.co.uk/news"), "www.bbc.co.uk");
    EXPECT_EQ(linkHost("https://user@host.org:8080?q"), "host.org");
    EXPECT_EQ(linkHost("https://a%20b.org/"), "a%20b.org");
    EXPECT_EQ(linkHost("http://[::1]:80/"), "[::1]");

    // Query and fragment are cut before the last part is taken, and a trailing slash is ignored.
    // Without a path the result is empty, not the host.
    EXPECT_EQ(lastPathComponent("https://x.org/media/hello-us.mp3?v=1#t"), "hello-us.mp3");
    EXPECT_EQ(lastPathComponent("https://x.org/a/b/"), "b");
    EXPECT_EQ(lastPathComponent("https://media-us.org"), "");
    EXPECT_EQ(lastPathComponent("https://media-us.org/?f=a-us"), "");
}

TEST(WebLink, PathSegmentNeverAddsOrClimbsALevel)
{
    // Slashes become %2F, so "../../w" remains one segment. Encoding leaves dots alone, which is
    // why "." and ".." as a whole name are refused; "..." has no special meaning in a path and
    // passes.
    EXPECT_EQ(servicePathSegment("Albert_Einstein"), "Albert_Einstein");
    EXPECT_EQ(servicePathSegment("AC/DC"), "AC%2FDC");
    EXPECT_EQ(servicePathSegment("../../w/api.php?a=b#c"), "..%2F..%2Fw%2Fapi.php%3Fa%3Db%23c");
    EXPECT_EQ(servicePathSegment("ice cream's"), "ice%20cream%27s");
    EXPECT_EQ(servicePathSegment("Caf\xC3\xA9"), "Caf%C3%A9");
    EXPECT_EQ(servicePathSegment("..."), "...");
    EXPECT_EQ(servicePathSegment("."), std::nullopt);
    EXPECT_EQ(servicePathSegment(".."), std::nullopt);
    EXPECT_EQ(servicePathSegment(""), std::nullopt);
    EXPECT_EQ(servicePathSegment("a\xff"), std::nullopt);
}
