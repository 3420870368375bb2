/*
 * Checks the search for a video call link in the texts of a calendar event. The texts are tried in
 * order, and within one text the earliest link whose host is in the table of call services wins.
 * The last test looks at the link detection by itself, where the table plays no part.
 */
#include "NotchCore/MeetingLink.h"

#include <gtest/gtest.h>

using NotchCore::findMeetingURL;

namespace {

using Texts = std::vector<std::optional<std::string>>;

// The list may hold fewer than three texts; several cases pass the URL field alone.
struct LinkCase {
    const char* what;
    Texts texts; // URL field, location, notes
    std::optional<std::string> expected;
};

} // namespace

TEST(MeetingLink, FindsTheFirstCallLink)
{
    const std::vector<LinkCase> cases = {
        {"the URL field wins over the location", {"https://zoom.us/j/1", "https://meet.google.com/abc", std::nullopt},
         "https://zoom.us/j/1"},
        {"the location wins over the notes", {std::nullopt, "Room 4, https://meet.google.com/abc", "https://zoom.us/j/9"},
         "https://meet.google.com/abc"},
        {"a text without a call link passes to the next", {"https://example.com/agenda", "", "Join https://zoom.us/j/9"},
         "https://zoom.us/j/9"},
        {"the earlier link of one text wins over table order",
         {std::nullopt, std::nullopt, "Zoom https://acme.zoom.us/j/2 or Meet https://meet.google.com/xyz"},
         "https://acme.zoom.us/j/2"},
        {"a subdomain of a domain entry", {"https://acme.webex.com/meet/x"}, "https://acme.webex.com/meet/x"},
        {"letters that only end like an entry", {"https://notzoom.us/j/1 https://evilwhereby.com/r"}, std::nullopt},
        {"an entry followed by another domain", {"https://zoom.us.example.net/j/1"}, std::nullopt},
        {"host case does not matter; the link comes back as written",
         {"HTTPS://Meet.Google.COM/abc-defg-hij"}, "HTTPS://Meet.Google.COM/abc-defg-hij"},
        {"an e-mail address is not a link", {std::nullopt, "host@zoom.us", "mail alice@teams.microsoft.com"},
         std::nullopt},
        {"a host outside the table", {"https://example.com/meet/abc"}, std::nullopt},
        {"a link without a scheme gets http", {std::nullopt, "meet.google.com/abc-defg-hij."},
         "http://meet.google.com/abc-defg-hij"},
        {"a bare domain with a port", {"whereby.com:443/room"}, "http://whereby.com:443/room"},
        {"other schemes are not opened", {"zoommtg://zoom.us/join?confno=1 facetime://facetime.apple.com/x"},
         std::nullopt},
        {"closing punctuation around a link", {"(see https://teams.microsoft.com/l/meetup-join/19%3ameeting_x)."},
         "https://teams.microsoft.com/l/meetup-join/19%3ameeting_x"},
        {"a bracket the link opened stays", {"https://teams.live.com/meet/(9)"}, "https://teams.live.com/meet/(9)"},
        {"a link inside HTML notes", {std::nullopt, std::nullopt, "<a href=\"https://teams.live.com/meet/93\">Join</a>"},
         "https://teams.live.com/meet/93"},
        {"user information before the real host", {"https://zoom.us@example.com/j/1"}, std::nullopt},
        {"a call link as a query value of another link", {"https://example.com/r?to=https://zoom.us/j/1"},
         std::nullopt},
        {"FaceTime's link host", {"https://facetime.apple.com/join#v=1&p=abc"}, "https://facetime.apple.com/join#v=1&p=abc"},
        {"a scheme glued to the word before it", {"Join:https://zoom.us/j/5"}, "https://zoom.us/j/5"},
        {"no texts at all", {std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
        {"a scheme with nothing after it", {"https:// zoom"}, std::nullopt},
    };
    for (const LinkCase& c : cases)
        EXPECT_EQ(findMeetingURL(c.texts), c.expected) << c.what;
}

TEST(MeetingLink, DetectedHostsKeepTheirCase)
{
    const auto links = NotchCore::detectLinks("a https://Acme.Zoom.us:8443/j/1 and www.Example.org, then x.y");
    // Must stop the test on a wrong count, because the lines below index both links.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].host, "Acme.Zoom.us");
    EXPECT_EQ(links[1].url, "http://www.Example.org");
    EXPECT_EQ(links[1].host, "www.Example.org");
}
