/*
 * Checks the steps of a translation: a typed line is recognised as a request, language names
 * become codes, the code pair and the phrase become query items, and the reply body becomes a text
 * with its source language. Recognition leans on the language names, since a line whose last word
 * is no known language is left for other kinds of answers. Lines or bodies that cannot be used
 * give an empty optional.
 */
#include "AnswerPrinters.h"

#include <gtest/gtest.h>

using NotchCore::TranslationRequest;
using namespace NotchCore::SmartAnswers;

TEST(Translation, RecognisesRequests)
{
    struct Case {
        const char* query;
        std::optional<TranslationRequest> expected;
    };
    // The target language is looked for at the end, so "go to school in italian" splits at "in"
    // and keeps its "to". A source is split off only if its name is known; with klingon the words
    // stay in the phrase. "i would like a coffee in spanish" needs an opening such as "translate"
    // to count. Quotes around the phrase are dropped, and nothing between them means no request.
    const Case cases[] = {
        {"Translate Hello to French", TranslationRequest{"Hello", std::nullopt, "fr"}},
        {"how do you say good morning in japanese", TranslationRequest{"good morning", std::nullopt, "ja"}},
        {"bonjour from french to english", TranslationRequest{"bonjour", "fr", "en"}},
        {"bonjour from klingon to english", TranslationRequest{"bonjour from klingon", std::nullopt, "en"}},
        {"Guten Tag from German into SPANISH?", TranslationRequest{"Guten Tag", "de", "es"}},
        {"what is the weather in paris", std::nullopt},
        {"i would like a coffee in spanish", std::nullopt},
        {"translate i would like a coffee in spanish", TranslationRequest{"i would like a coffee", std::nullopt, "es"}},
        {"How to say i would like a coffee in spanish",
         TranslationRequest{"i would like a coffee", std::nullopt, "es"}},
        {"what's thank you in korean?", TranslationRequest{"thank you", std::nullopt, "ko"}},
        {"go to school in italian", TranslationRequest{"go to school", std::nullopt, "it"}},
        {"  \"good night\" in German ", TranslationRequest{"good night", std::nullopt, "de"}},
        {"translate \u2018merci\u2019 into english", TranslationRequest{"merci", std::nullopt, "en"}},
        {"hello in chinese", TranslationRequest{"hello", std::nullopt, "zh-CN"}},
        {"translate \"\" to french", std::nullopt},
        {"in french", std::nullopt},
        {"hello", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translationRequest(c.query), c.expected) << c.query;
}

TEST(Translation, ResolvesLanguageNames)
{
    struct Case {
        const char* name;
        std::optional<std::string> code;
    };
    // Several names may share one code, and blanks around a name are ignored. A code such as "es"
    // is not itself a name.
    const Case cases[] = {
        {"spanish", "es"},    {" Spanish\t", "es"},       {"chinese", "zh-CN"},      {"mandarin", "zh-CN"},
        {"farsi", "fa"},      {"persian", "fa"},          {"tagalog", "tl"},         {"filipino", "tl"},
        {"japanese", "ja"},   {"norwegian bokmål", "nb"}, {"klingon", std::nullopt}, {"paris", std::nullopt},
        {"es", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(languageCode(c.name), c.code) << c.name;
}

TEST(Translation, BuildsTheRequestQueryInOrder)
{
    using Items = std::vector<std::pair<std::string, std::string>>;
    // A list of pairs keeps its order, which a map would not. Without a source language sl is
    // "auto", and the phrase still has its blank, not yet escaped for a URL.
    EXPECT_EQ(translateQuery("good morning", std::nullopt, "ja"),
              (Items{{"client", "gtx"}, {"sl", "auto"}, {"tl", "ja"}, {"dt", "t"}, {"q", "good morning"}}));
    EXPECT_EQ(translateQuery("bonjour", "fr", "en"),
              (Items{{"client", "gtx"}, {"sl", "fr"}, {"tl", "en"}, {"dt", "t"}, {"q", "bonjour"}}));
}

TEST(Translation, ReadsTheAnswerBody)
{
    EXPECT_EQ(parseTranslation(R"([[["Bonjour ","Hello ",null,null,10],["le monde","world",null,null,10]],null,"en"])",
                               std::nullopt),
              (Translation{"Bonjour le monde", "en"}));
    // The source comes from the third element of the body. If that is missing or no string, the
    // language passed in is used, and "en" if there is none either.
    EXPECT_EQ(parseTranslation(R"([[["Hallo","Hello"]]])", std::nullopt), (Translation{"Hallo", "en"}));
    EXPECT_EQ(parseTranslation(R"([[["Hallo","Hello"]],null])", "fr"), (Translation{"Hallo", "fr"}));
    EXPECT_EQ(parseTranslation(R"([[["Hallo","Hello"]],null,7])", "fr"), (Translation{"Hallo", "fr"}));
    // Only pieces that are arrays starting with a string add text, so "a" and "b" join to "ab" and
    // the rest is passed over.
    EXPECT_EQ(parseTranslation(R"([["skipped",[],[5],["a"],{"b":1},["b"]],null,"de"])", std::nullopt),
              (Translation{"ab", "de"}));

    // Well-formed JSON is not enough: pieces whose joined text is empty count as no translation,
    // like a cut body or a byte that is not UTF-8.
    const char* unusable[] = {
        "",
        "[]",
        R"({"sentences":[]})",
        R"(["x"])",
        R"([[]])",
        R"([[[null,"Hello"]]])",
        R"([[["",""]],null,"en"])",
        R"([[["Bonjour","Hel)",
        "[[[\"Bon\xe9our\"]]]",
    };
    for (const char* body : unusable)
        EXPECT_EQ(parseTranslation(body, std::nullopt), std::nullopt) << body;
}
