#pragma once

#include <optional>
#include <string>
#include <vector>

namespace NotchCore {

/// The answer of the calculator, the unit converter and the currency converter.
struct Conversion {
    /// The question as displayed above the result.
    std::string input;
    /// The result as displayed.
    std::string output;
    /// An extra line under the result: the currency converter's rate line.
    std::optional<std::string> detail;

    friend bool operator==(const Conversion&, const Conversion&) = default;
};

/// A dictionary answer.
struct DictEntry {
    struct Sense {
        /// As the dictionary names it (noun, verb, …); empty when it gives none.
        std::string partOfSpeech;
        /// The first definition given for that meaning.
        std::string definition;
        std::optional<std::string> example;

        friend bool operator==(const Sense&, const Sense&) = default;
    };

    /// The headword as the dictionary spells it, else the word that was looked up.
    std::string word;
    std::optional<std::string> phonetic;
    /// Address of a recorded pronunciation.
    std::optional<std::string> audio;
    /// 1 to 3 senses, at most one per part of speech, in the dictionary's order.
    std::vector<Sense> senses;

    friend bool operator==(const DictEntry&, const DictEntry&) = default;
};

/// An encyclopedia answer.
struct WikiSummary {
    /// The page title, else the page key the search found.
    std::string title;
    /// The short description line.
    std::optional<std::string> description;
    /// The opening text, cut to whole sentences; never empty.
    std::string extract;
    /// Address of the thumbnail.
    std::optional<std::string> image;
    /// Address of the page to open in the browser.
    std::string page;

    friend bool operator==(const WikiSummary&, const WikiSummary&) = default;
};

} // namespace NotchCore
