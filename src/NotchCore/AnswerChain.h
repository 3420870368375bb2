#pragma once

#include "NotchCore/SearchState.h"
#include "NotchCore/SmartAnswers.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NotchCore {

/// The answer chain of one asked query, without the network: which provider to ask next,
/// cheapest and most specific first (currency, translation, dictionary, the web answer
/// with its key, the encyclopedia, the AI answer with its key), and what each outcome
/// writes into the search state. The first provider that answers wins.
///
/// The caller asks what next() names, waits for it, and hands the outcome to the matching
/// function with the model's state. A newer query cancels the chain: from then on next()
/// is `finished` and no outcome writes or logs anything, so a late answer of an older
/// query lands nowhere. An outcome that is not the one next() asked for is ignored.
class AnswerChain {
public:
    enum class Ask {
        /// SmartAnswers' currency conversion of the query; hand it to currency().
        currency,
        /// translationRequest() says what to translate; hand the result to translated().
        translation,
        /// Find a word to define in the query and define it; hand the entry (nothing when
        /// there is no word or no entry) to defined().
        dictionary,
        /// Read the web-answer key; without one call webUnavailable(), else search with it
        /// and hand the result to webAnswered() or the error to webFailed().
        webAnswer,
        /// The encyclopedia summary of the query; hand it to encyclopedia().
        encyclopedia,
        /// Run the AI answer (it writes its own states while it runs); hand whether it
        /// showed an answer to aiFinished().
        ai,
        /// The chain is over.
        finished,
    };

    /// The keys the user had when the query was asked.
    struct Keys {
        bool hasTavilyKey = false;
        bool hasGeminiKey = false;
    };

    /// A web answer as the service gave it.
    struct WebAnswer {
        std::string answer;
        std::vector<AnswerSource> sources;
        std::optional<std::string> image;
    };

    /// Most sources a web answer shows.
    static constexpr std::size_t kMaxWebSources = 6;

    /// A chain for `query` (trimmed); ask() has put the state into loading.
    AnswerChain(std::string query, Keys keys);

    const std::string& query() const { return m_query; }
    Ask next() const { return m_next; }
    /// What to translate while next() is `translation`.
    const std::optional<TranslationRequest>& translationRequest() const { return m_translation; }

    /// A newer query, a cleared answer or the host going away: nothing more is written.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

    /// Each outcome writes into `state` and returns the log lines to write, in order.
    std::vector<std::string> currency(SearchState& state, const std::optional<Conversion>& conversion);
    std::vector<std::string> translated(SearchState& state, const std::optional<SmartAnswers::Translation>& result);
    std::vector<std::string> defined(SearchState& state, const std::optional<DictEntry>& entry);
    std::vector<std::string> webAnswered(SearchState& state, const WebAnswer& result);
    /// `description`: the error's sentence for the user.
    std::vector<std::string> webFailed(SearchState& state, std::string_view description);
    /// The flag said there is a web-answer key but none could be read.
    std::vector<std::string> webUnavailable(SearchState& state);
    std::vector<std::string> encyclopedia(SearchState& state, const std::optional<WikiSummary>& summary);
    std::vector<std::string> aiFinished(SearchState& state, bool answered);

    /// Shows the encyclopedia summary as the answer: its title in bold in the extract and
    /// one source pointing at its page. False (and nothing written) without a summary.
    static bool showEncyclopedia(SearchState& state, const std::optional<WikiSummary>& summary);

private:
    bool accepts(Ask ask) const { return !m_cancelled && m_next == ask; }
    void afterDictionary();
    void finish() { m_next = Ask::finished; }

    std::string m_query;
    Keys m_keys;
    std::optional<TranslationRequest> m_translation;
    std::optional<WikiSummary> m_summary;
    Ask m_next = Ask::currency;
    bool m_cancelled = false;
};

std::string_view toString(AnswerChain::Ask ask);

} // namespace NotchCore
