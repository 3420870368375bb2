/*
 * Checks the steps behind dictionary and encyclopedia answers without any network: picking the
 * word out of a query, building the requests and reading the replies. For the encyclopedia, a
 * search reply yields a page key, and that key goes into both the summary request and the page
 * link. Words and keys must stay within one path segment, whatever they contain. Replies that are
 * cut off, wrongly shaped or without usable text give nullopt rather than an exception. The last
 * test covers shortening a text at sentence ends.
 */
#include "NotchCore/InstantAnswers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace NotchCore;
using namespace NotchCore::InstantAnswers;

namespace NotchCore {

// GoogleTest looks for PrintTo in the namespace of the printed type, so both overloads sit in
// NotchCore. Absent optional members print as "none".
inline void PrintTo(const DictEntry& e, std::ostream* out)
{
    *out << "{" << e.word << ", " << e.phonetic.value_or("none") << ", " << e.audio.value_or("none") << ", [";
    for (const DictEntry::Sense& s : e.senses)
        *out << "(" << s.partOfSpeech << ": " << s.definition << " / " << s.example.value_or("none") << ")";
    *out << "]}";
}

inline void PrintTo(const WikiSummary& s, std::ostream* out)
{
    *out << "{" << s.title << ", " << s.description.value_or("none") << ", \"" << s.extract << "\", "
         << s.image.value_or("none") << ", " << s.page << "}";
}

} // namespace NotchCore

namespace {

// The piece may be several bytes long, such as an accented letter, so the result has `times`
// pieces but not necessarily as many bytes. Zero or fewer repeats give an empty string.
std::string repeated(std::string_view piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(DictionaryWord, FindsTheWordAQueryAsksAbout)
{
    const std::string forty(40, 'a');
    // 40 letters written with combining accents: 80 code points, 40 characters.
    const std::string fortyAccented = repeated("e\xCC\x81", 40);
    struct Case {
        std::string query;
        std::optional<std::string> word;
    };
    // A single bare word counts as a lookup, but "ice cream" needs a cue such as "define" or
    // "meaning". The result is in lower case, Cyrillic included, without surrounding quotes or
    // closing punctuation. Hyphens are allowed inside a word; digits and underscores are not.
    // Forty characters pass and forty-one fail, where a letter with its combining accent counts as
    // one. A phrase of four words after "define" is too long, and a cue with nothing after it
    // finds no word.
    const Case cases[] = {
        {"define serendipity", "serendipity"},
        {"  Define Serendipity?! ", "serendipity"},
        {"what does ephemeral mean", "ephemeral"},
        {"What is the meaning of life?", "life"},
        {"how do you pronounce quinoa", "quinoa"},
        {"definition of big data", "big data"},
        {"ice cream meaning", "ice cream"},
        {"synonyms for \"happy\"", "happy"},
        {"define rock-and-roll", "rock-and-roll"},
        {"define d\xC3\xA9j\xC3\xA0 vu", "d\xC3\xA9j\xC3\xA0 vu"},
        {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
        {"Serendipity.", "serendipity"},
        {forty, forty},
        {fortyAccented, fortyAccented},
        {forty + "a", std::nullopt},
        {"define h2o", std::nullopt},
        {"ice cream", std::nullopt},
        {"define the whole thing now", std::nullopt},
        {"what is 2+2", std::nullopt},
        {"define \"\"", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"define a_b", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dictionaryWord(c.query), c.word) << c.query;
}

// The space becomes %20 and the slash %2F, so "a/../b" remains a single segment instead of
// climbing to another path.
TEST(Dictionary, RequestsTheWordAsOnePathSegment)
{
    const auto request = dictionaryRequest("ice cream");
    // Stops here if there is no request, since the lines below dereference it.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->path, "/api/v2/entries/en/ice%20cream");
    EXPECT_TRUE(request->query.empty());
    EXPECT_EQ(request->header("User-Agent"), "Quillmere/0.2 (Linux notch app)");
    EXPECT_EQ(request->timeoutSeconds, 6);
    EXPECT_EQ(dictionaryRequest("a/../b")->path, "/api/v2/entries/en/a%2F..%2Fb");
    // Percent-encoding leaves dots as they are, so ".." would still mean the parent directory; it
    // is refused outright.
    EXPECT_EQ(dictionaryRequest(".."), std::nullopt);
}

// Senses are gathered across all entries of the reply, while the word and the phonetic text come
// from the first entry here.
TEST(Dictionary, ReadsOneSensePerPartOfSpeechAndTheUsRecording)
{
    const char* body = R"([
      {"word": "hello",
       "phonetics": [{"text": "/həˈləʊ/", "audio": ""},
                     {"audio": "https://media-us.example/hello-uk.mp3"},
                     {"audio": "https://media.example/hello-us.mp3"}],
       "meanings": [
         {"partOfSpeech": "noun", "definitions": [{"definition": "A greeting.", "example": "She said hello."}]},
         {"partOfSpeech": "noun", "definitions": [{"definition": "Another noun sense."}]},
         {"partOfSpeech": "verb", "definitions": []},
         {"partOfSpeech": "interjection", "definitions": [{"example": "no definition here"}]}]},
      {"word": "hullo",
       "meanings": [
         {"partOfSpeech": "verb", "definitions": [{"definition": "To greet."}, {"definition": "Not first."}]},
         {"definitions": [{"definition": "Without a part of speech."}]},
         {"partOfSpeech": "adverb", "definitions": [{"definition": "A fourth part of speech."}]}]}
    ])";
    // The second noun is dropped because its part of speech is already taken. The verb of "hello"
    // has no definitions, so it does not block the verb of "hullo", which contributes its first
    // definition. A missing part of speech becomes an empty string. The adverb would be a fourth
    // sense and is cut off. The chosen recording has "-us" in its file name; "media-us" in a host
    // name does not count.
    const DictEntry expected{"hello",
                             "/həˈləʊ/",
                             "https://media.example/hello-us.mp3",
                             {{"noun", "A greeting.", "She said hello."},
                              {"verb", "To greet.", std::nullopt},
                              {"", "Without a part of speech.", std::nullopt}}};
    EXPECT_EQ(readDictionary(body, "hello"), expected);
}

TEST(Dictionary, ChoosesRecordingAndSpellingFallbacks)
{
    struct Case {
        const char* what;
        const char* body;
        std::optional<std::string> phonetic;
        std::optional<std::string> audio;
        std::string word;
    };
    // A recording must be a web link, so plain text, javascript and file addresses are passed
    // over. Without a "-us" recording the first valid one is used, here a-uk.mp3. Phonetic text
    // and recording may come from different entries, as in the second case. An entry without a
    // "word" takes the one that was looked up.
    const Case cases[] = {
        {"first valid recording without a -us one",
         R"([{"phonetic": "/a/", "phonetics": [{"audio": "not a link"}, {"audio": "javascript:play"},
             {"audio": "file:///tmp/a.mp3"}, {"audio": "https://m.example/a-uk.mp3"}, {"audio": "https://m.example/a.mp3"}],
             "meanings": [{"partOfSpeech": "noun", "definitions": [{"definition": "d"}]}]}])",
         "/a/", "https://m.example/a-uk.mp3", "looked"},
        {"phonetic from the first phonetics text, recordings of later entries",
         R"([{"word": "x", "phonetics": [{"audio": ""}, {"text": "/x/"}], "meanings": []},
             {"phonetics": [{"text": "/y/", "audio": "https://m.example/x-us.ogg"}],
              "meanings": [{"partOfSpeech": "noun", "definitions": [{"definition": "d"}]}]}])",
         "/x/", "https://m.example/x-us.ogg", "x"},
        {"no phonetics at all",
         R"([{"meanings": [{"partOfSpeech": "noun", "definitions": [{"definition": "d"}]}]}])",
         std::nullopt, std::nullopt, "looked"},
    };
    for (const Case& c : cases) {
        const auto entry = readDictionary(c.body, "looked");
        // Ends the test on a missing entry, because the checks below dereference it; the label
        // tells which case it was.
        ASSERT_TRUE(entry) << c.what;
        EXPECT_EQ(entry->phonetic, c.phonetic) << c.what;
        EXPECT_EQ(entry->audio, c.audio) << c.what;
        EXPECT_EQ(entry->word, c.word) << c.what;
    }
}

TEST(Dictionary, BodiesWithoutADefinitionGiveNothing)
{
    // One usable definition is the least a reply must have. The body with the byte 0xFF would
    // otherwise be complete, so it is refused for its encoding alone. It is not a raw literal
    // because escapes such as \xff are not processed there.
    const char* bodies[] = {
        R"({"title": "No Definitions Found", "message": "Sorry pal"})",
        "[]",
        "[1, 2]",
        R"([{"word": "x", "meanings": []}])",
        R"([{"word": "x", "meanings": [{"partOfSpeech": "noun", "definitions": [{"example": "e"}]}]}])",
        R"([{"word": "x", "meanings": [{"partOfSpeech": "noun", "definitions": [{"definition": 7}]}]}])",
        R"([{"word": "x", "meanings": [{"partOfSpeech": "noun", "defin)",
        "[{\"word\": \"\xff\", \"meanings\": [{\"definitions\": [{\"definition\": \"d\"}]}]}]",
        "<html>Bad gateway</html>",
        "",
    };
    for (const char* body : bodies)
        EXPECT_EQ(readDictionary(body, "x"), std::nullopt) << body;
}

// The query is kept as name and value pairs with the text unescaped, so the "&" belongs to the
// value and does not start a new parameter.
TEST(Encyclopedia, SearchesForTheBestPage)
{
    const ServiceRequest request = pageSearchRequest("tallest building & more");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/w/rest.php/v1/search/page");
    // decltype takes the container type from the request itself, so the braces need no type name.
    EXPECT_EQ(request.query, (decltype(request.query){{"q", "tallest building & more"}, {"limit", "1"}}));
    EXPECT_EQ(request.header("User-Agent"), "Quillmere/0.2 (Linux notch app)");
    EXPECT_EQ(request.timeoutSeconds, 6);

    // Only the first page matters, as the request asks for one. Its key is what the summary
    // request needs, and it may differ from the title, here by an underscore.
    EXPECT_EQ(readPageSearch(R"({"pages": [{"key": "Burj_Khalifa", "title": "Burj Khalifa"}, {"key": "x"}]})"),
              "Burj_Khalifa");
    // Each body misses the expected shape in one way: no pages, no key, a key that is not a
    // string, pages as an object, a bare array, no pages member, or no JSON at all.
    for (const char* body : {R"({"pages": []})", R"({"pages": [{"title": "x"}]})", R"({"pages": [{"key": 1}]})",
                             R"({"pages": {"key": "x"}})", R"([{"key": "x"}])", "{}", "not json"})
        EXPECT_EQ(readPageSearch(body), std::nullopt) << body;
}

// The key comes from a server reply, so it must not be able to choose the path. Slashes and
// question marks are encoded, which keeps "../../../w/api.php?action=delete" inside one segment,
// and the keys ".", ".." and the empty key give neither a request nor a link.
TEST(Encyclopedia, PageKeyNeverReachesAnotherPath)
{
    struct Case {
        const char* key;
        std::optional<std::string> summary;
        std::optional<std::string> link;
    };
    const Case cases[] = {
        {"Paris", "/api/rest_v1/page/summary/Paris", "/wiki/Paris"},
        {"AC/DC", "/api/rest_v1/page/summary/AC%2FDC", "/wiki/AC%2FDC"},
        {"../../../w/api.php?action=delete", "/api/rest_v1/page/summary/..%2F..%2F..%2Fw%2Fapi.php%3Faction%3Ddelete",
         "/wiki/..%2F..%2F..%2Fw%2Fapi.php%3Faction%3Ddelete"},
        {"..", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto request = summaryRequest(c.key);
        // The path is wrapped in an optional so that a refused key compares as nullopt instead of
        // dereferencing an empty request.
        EXPECT_EQ(request ? std::optional(request->path) : std::nullopt, c.summary) << c.key;
        EXPECT_EQ(pageLinkPath(c.key), c.link) << c.key;
    }
}

TEST(Encyclopedia, ReadsTheSummary)
{
    const std::string base = "https://en.wikipedia.org";
    const char* full = R"({"type": "standard", "title": "Paris", "description": "Capital of France",
        "extract": "Paris is the capital of France.  ",
        "thumbnail": {"source": "https://upload.example/paris.jpg"},
        "content_urls": {"desktop": {"page": "https://en.wikipedia.org/wiki/Paris"}}})";
    // The spaces at the end of the extract are trimmed; the other members are taken over as they
    // stand.
    EXPECT_EQ(readSummary(full, "Paris", base),
              (WikiSummary{"Paris", "Capital of France", "Paris is the capital of France.",
                           "https://upload.example/paris.jpg", "https://en.wikipedia.org/wiki/Paris"}));

    // No content links, an unusable thumbnail and no title: the key names and links the page.
    const auto bare = readSummary(R"({"extract": "AC/DC is a band.", "thumbnail": {"source": "file:///etc/passwd"}})",
                                  "AC/DC", "http://127.0.0.1:8765/encyclopedia");
    // The base may have a path of its own, which is kept in front of "/wiki/". The key is shown as
    // it is in the title but encoded in the link.
    EXPECT_EQ(bare, (WikiSummary{"AC/DC", std::nullopt, "AC/DC is a band.", std::nullopt,
                                 "http://127.0.0.1:8765/encyclopedia/wiki/AC%2FDC"}));

    // A page address with a scheme other than the web ones is treated as missing, so the link is
    // built from the base and the key.
    const auto scripted = readSummary(
        R"({"extract": "x.", "content_urls": {"desktop": {"page": "javascript:alert"}}})", "Key", base);
    ASSERT_TRUE(scripted);
    EXPECT_EQ(scripted->page, "https://en.wikipedia.org/wiki/Key");

    // A disambiguation page is refused although it has text, since it answers nothing. A missing
    // type is no obstacle, as the body above shows. An extract of nothing but white space counts
    // as empty.
    const char* unusable[] = {
        R"({"type": "disambiguation", "title": "Mercury", "extract": "Mercury may refer to:"})",
        R"({"title": "x", "extract": ""})",
        R"({"title": "x", "extract": " \n "})",
        R"({"title": "x"})",
        R"(["extract"])",
        R"({"extract": "cut off)",
        "{\"extract\": \"bad \xff byte\"}",
    };
    for (const char* body : unusable)
        EXPECT_EQ(readSummary(body, "x", base), std::nullopt) << body;
}

TEST(Encyclopedia, ShortensToWholeSentences)
{
    // Sentences of exactly `length` characters: a capital, then `letter`, then ". ".
    auto sentence = [](std::string_view letter, std::size_t length) {
        // One capital, length - 3 letters and the two characters ". " add up to `length`. With a
        // two-byte letter this is the length in characters, not in bytes.
        return "S" + repeated(letter, static_cast<int>(length - 3)) + ". ";
    };

    // At 200 characters nothing needs cutting, and the text returns unchanged, final space
    // included.
    const std::string three = sentence("a", 60) + sentence("b", 70) + sentence("c", 70);
    EXPECT_EQ(shorten(three), three);

    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += sentence("x", 100);
    // Four sentences of 100 characters are kept. substr counts bytes, which works here because the
    // text is plain ASCII.
    EXPECT_EQ(shorten(ten), ten.substr(0, 400));

    // The first sentence is kept whole even at 500 characters; the text is never cut inside it.
    const std::string longFirst = sentence("l", 500) + sentence("s", 10);
    EXPECT_EQ(shorten(longFirst), sentence("l", 500));

    // Characters are counted, not bytes: four 90-character sentences of two-byte letters.
    const std::string accented = sentence("\xC3\xA9", 90);
    // Four sentences are 360 characters but 708 bytes, since each has 87 two-byte letters and 3
    // single bytes. Counting bytes would stop earlier.
    EXPECT_EQ(shorten(accented + accented + accented + accented + accented),
              accented + accented + accented + accented);

    // A decimal point ends no sentence.
    const std::string measured = repeated("y", 315) + " is 3.5 m long. More follows.";
    // The kept part is 331 characters long. The next sentence is left out though it would bring
    // the total to only 344, less than the 400 kept above, so sentences are added until the text
    // is long enough, not for as long as they fit under a cap.
    EXPECT_EQ(shorten(measured), repeated("y", 315) + " is 3.5 m long. ");
    EXPECT_EQ(shorten(""), "");
}
