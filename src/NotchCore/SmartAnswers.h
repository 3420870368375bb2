#pragma once

#include "NotchCore/AnswerRecords.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace NotchCore {

/// A query that asks for a translation.
struct TranslationRequest {
    /// The text to translate, surrounding quotes and spaces trimmed, case kept.
    std::string text;
    /// The source language's code when the query names one; else the service detects it.
    std::optional<std::string> source;
    /// The target language's code.
    std::string target;

    friend bool operator==(const TranslationRequest&, const TranslationRequest&) = default;
};

/// The answers quick search gives without asking anyone (calculator, units) and the
/// network-free rules of its currency and translation answers. Pure functions of
/// their input and the current locale (NotchCore/Locale.h), callable from any
/// thread; none of them throws, and every reason not to answer is a plain nothing.
namespace SmartAnswers {

// Calculator

/// Arithmetic typed as text ("what is 2+2?", "15% of 80", "2 x 3"), or nothing.
std::optional<Conversion> calculate(std::string_view query);

/// A number in the current locale's decimal format: 6 fraction digits at most below
/// 1, 4 below 100, else 2; never in exponent form. Used by every converter.
std::string fmt(double value);

// Units

/// The parts of "<amount> <from> to|in|into|as <to>".
struct ConversionQuery {
    double amount = 0;
    /// Lower-case, trimmed.
    std::string from;
    /// Lower-case, trimmed.
    std::string to;

    friend bool operator==(const ConversionQuery&, const ConversionQuery&) = default;
};

/// Splits a conversion query ("5 km to mi", "convert 100 usd to eur"), or nothing.
std::optional<ConversionQuery> parseConversion(std::string_view query);

/// A unit conversion ("5 km to mi", "100 c to f"), or nothing.
std::optional<Conversion> convertUnits(std::string_view query);

// Currency

/// Units of each currency per one US dollar, by ISO 4217 code.
using RateTable = std::map<std::string, double>;

/// The path of the exchange-rate request on its host (GET, answers JSON).
inline constexpr std::string_view kRatesPath = "/v6/latest/USD";

/// The process-wide rate cache's content: a table against `base`, and when it was fetched.
struct ExchangeRates {
    /// Seconds on one monotonic clock (for example Platform::Clock::uptime()).
    using Seconds = std::chrono::duration<double>;
    /// How long a table is used before it is fetched again.
    static constexpr Seconds kLifetime{3600};

    std::string base = "USD";
    Seconds fetchedAt{0};
    RateTable table;

    /// True once more than kLifetime has passed since the fetch.
    bool isStale(Seconds now) const { return now - fetchedAt > kLifetime; }
};

/// The ISO code of a lower-case currency name ("dollars", "£", "sek"), or nothing.
std::optional<std::string> currency(std::string_view name);

/// `value` in the current locale's currency format for `code`, at most 2 fraction digits.
std::string money(double value, std::string_view code);

/// The rate table of an exchange-rate answer body: a JSON object whose "rates" is
/// an object of numbers. Nothing for any other body (truncated, not UTF-8, …).
std::optional<RateTable> parseRates(std::string_view body);

/// A currency query whose two currencies are known.
struct CurrencyRequest {
    double amount = 0;
    std::string from;
    std::string to;

    friend bool operator==(const CurrencyRequest&, const CurrencyRequest&) = default;
};

/// The currency conversion a query asks for ("100 usd to eur", "50 £ to $"), or
/// nothing; no rates are needed (nor fetched) when this gives nothing.
std::optional<CurrencyRequest> currencyRequest(std::string_view query);

/// The answer to `request` at the rates of `rates`, with the rate line as its
/// detail; nothing when a currency is missing from the table.
std::optional<Conversion> currencyConversion(const CurrencyRequest& request, const RateTable& rates);

/// currencyRequest() and currencyConversion() in one.
std::optional<Conversion> currencyAnswer(std::string_view query, const RateTable& rates);

// Translation

/// The translation a query asks for ("translate hello to french",
/// "bonjour from french to english", "how do you say good morning in japanese"), or nothing.
std::optional<TranslationRequest> translationRequest(std::string_view query);

/// The language code of an English language name ("spanish" → "es",
/// "chinese" → "zh-CN"), or nothing.
std::optional<std::string> languageCode(std::string_view name);

/// The path of the translate request on its host (GET, answers JSON).
inline constexpr std::string_view kTranslatePath = "/translate_a/single";

/// The translate request's query items, in the order they must be sent (the
/// caller percent-encodes the values).
std::vector<std::pair<std::string, std::string>>
translateQuery(std::string_view text, const std::optional<std::string>& source, std::string_view target);

/// A translated text and the code of the language it was translated from.
struct Translation {
    std::string text;
    std::string source;

    friend bool operator==(const Translation&, const Translation&) = default;
};

/// The translation in a translate answer body; `requestedSource` is the source code
/// the request named, if any. Nothing for an unusable body or an empty translation.
std::optional<Translation> parseTranslation(std::string_view body, const std::optional<std::string>& requestedSource);

} // namespace SmartAnswers

} // namespace NotchCore
