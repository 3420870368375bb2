/*
 * Answers queries such as "100 usd to eur" from a table of exchange rates. currencyRequest splits
 * the query with parseConversion and turns both names into currency codes; currencyConversion
 * looks those codes up, divides one rate by the other and formats both amounts through money.
 * parseRates builds the rate table from a JSON reply. A step that cannot finish returns nothing,
 * which ends the chain. The name and code tables are built once, on first use, and only read
 * afterwards.
 */
#include "NotchCore/JsonDepth.h"
#include "NotchCore/SmartAnswers.h"
#include "NotchCore/UnicodeText.h"

#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/ucurr.h>
#include <unicode/uenum.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <vector>

namespace NotchCore::SmartAnswers {

namespace {

// The bare words "pound" and "pounds" stay mass units: no alias here.
const std::unordered_map<std::string, std::string>& currencyNames()
{
    static const std::unordered_map<std::string, std::string> names = [] {
        const std::pair<const char*, std::vector<const char*>> groups[] = {
            {"USD", {"dollar", "dollars", "usd", "$", "us dollars"}},
            {"EUR", {"euro", "euros", "eur", "€"}},
            {"GBP", {"gbp", "pound sterling", "pounds sterling", "british pounds", "£"}},
            {"NGN", {"naira", "ngn", "₦"}},
            {"JPY", {"yen", "jpy"}},
            {"CNY", {"yuan", "rmb", "cny"}},
            {"INR", {"rupee", "rupees", "inr"}},
            {"GHS", {"cedi", "cedis", "ghs"}},
            {"ZAR", {"rand", "zar"}},
            {"KES", {"shilling", "kes"}},
            {"CHF", {"franc", "chf"}},
            {"CAD", {"cad", "canadian dollars"}},
            {"AUD", {"aud", "australian dollars"}},
            {"MXN", {"peso", "mxn"}},
            {"KRW", {"won", "krw"}},
            {"BRL", {"real", "brl"}},
            {"AED", {"dirham", "aed"}},
            {"SAR", {"riyal", "sar"}},
        };
        std::unordered_map<std::string, std::string> map;
        // emplace keeps the first entry for a key, so an alias listed under two codes would belong
        // to the earlier group. Lookups are exact, so aliases must be lower case like the text
        // parseConversion returns.
        for (const auto& [code, aliases] : groups) {
            for (const char* alias : aliases)
                map.emplace(alias, code);
        }
        return map;
    }();
    return names;
}

// The ISO 4217 codes in common use today, from ICU's currency data.
const std::set<std::string>& commonCurrencyCodes()
{
    static const std::set<std::string> codes = [] {
        std::set<std::string> set;
        UErrorCode status = U_ZERO_ERROR;
        UEnumeration* all = ucurr_openISOCurrencies(UCURR_COMMON | UCURR_NON_DEPRECATED, &status);
        // This initializer runs once, so a failed open leaves the set empty for the rest of the
        // run and currency() then knows just the aliases above.
        if (U_FAILURE(status))
            return set;
        while (const char* code = uenum_next(all, nullptr, &status)) {
            // Leaves the loop rather than the function, so that the enumeration is still closed
            // below.
            if (U_FAILURE(status))
                break;
            set.emplace(code);
        }
        uenum_close(all);
        return set;
    }();
    return codes;
}

// Counts the bytes that do not continue a UTF-8 sequence: "€" is E2 82 AC, where only E2 counts,
// giving 1.
std::size_t codePointCount(std::string_view utf8)
{
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

std::optional<std::string> currency(std::string_view name)
{
    const auto& names = currencyNames();
    if (const auto found = names.find(std::string(name)); found != names.end())
        return found->second;
    std::string code = detail::uppercased(name);
    // "sek" has no alias, becomes "SEK" and is found among ICU's codes; "pounds" names no
    // currency, as "POUNDS" has six characters. The length test comes first, so names of other
    // lengths never load ICU's list.
    if (codePointCount(code) == 3 && commonCurrencyCodes().contains(code))
        return code;
    return std::nullopt;
}

std::string money(double value, std::string_view code)
{
    std::string text;
    // isoCode below has room for three characters and a terminating zero, and ICU expects letters
    // there. Any other code skips ICU and takes the plain fallback at the end.
    const bool isoShaped = code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) {
                               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                           });
    if (isoShaped) {
        UErrorCode status = U_ZERO_ERROR;
        char16_t isoCode[4] = {};
        u_charsToUChars(std::string(code).c_str(), isoCode, 3);
        // Sets the minimum number of decimals: USD has 2, so 5 shows as 5.00, while JPY has 0 and
        // shows 5. A currency with 3 is held to 2, because the minimum must not exceed the maximum
        // of 2.
        const int32_t currencyDigits = ucurr_getDefaultFractionDigits(isoCode, &status);
        const icu::CurrencyUnit unit(isoCode, status);
        if (U_SUCCESS(status)) {
            // At most 2 fraction digits; a currency without minor units shows none it need not.
            const auto formatted =
                icu::number::NumberFormatter::withLocale(icu::Locale::getDefault())
                    .unit(unit)
                    .precision(icu::number::Precision::minMaxFraction(std::clamp(currencyDigits, 0, 2), 2))
                    .formatDouble(value, status);
            if (U_SUCCESS(status))
                formatted.toString(status).toUTF8String(text);
            if (U_FAILURE(status))
                text.clear();
        }
    }
    if (text.empty())
        return fmt(value) + " " + std::string(code);
    return text;
}

std::optional<RateTable> parseRates(std::string_view body)
{
    const auto json = parseJson(body);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    const auto rates = json.find("rates");
    if (rates == json.end() || !rates->is_object())
        return std::nullopt;
    RateTable table;
    for (const auto& [code, rate] : rates->items()) {
        // One rate that is not a number rejects the whole table, so a caller never gets part of
        // one. An empty "rates" object still gives an empty table.
        if (!rate.is_number())
            return std::nullopt;
        table.emplace(code, rate.get<double>());
    }
    return table;
}

std::optional<CurrencyRequest> currencyRequest(std::string_view query)
{
    const auto parsed = parseConversion(query);
    if (!parsed)
        return std::nullopt;
    auto from = currency(parsed->from);
    if (!from)
        return std::nullopt;
    auto to = currency(parsed->to);
    if (!to)
        return std::nullopt;
    return CurrencyRequest{parsed->amount, std::move(*from), std::move(*to)};
}

std::optional<Conversion> currencyConversion(const CurrencyRequest& request, const RateTable& rates)
{
    const auto from = rates.find(request.from);
    const auto to = rates.find(request.to);
    // parseRates lets zero and negative rates through, so the divisor is checked here. Written as
    // !(x > 0), the test also refuses NaN, which x <= 0 would miss.
    if (from == rates.end() || to == rates.end() || !(from->second > 0))
        return std::nullopt;
    // Both rates count units per the same base, which cancels out: with USD at 1.25 and EUR at 1
    // the rate is 0.8, and 100 USD become 80 EUR.
    const double rate = to->second / from->second;
    const double converted = request.amount * rate;
    // Extreme rates or amounts can overflow: no answer rather than "∞".
    if (!std::isfinite(rate) || !std::isfinite(converted))
        return std::nullopt;
    return Conversion{money(request.amount, request.from), money(converted, request.to),
                      "1 " + request.from + " = " + fmt(rate) + " " + request.to + " \u00B7 daily rate"};
}

std::optional<Conversion> currencyAnswer(std::string_view query, const RateTable& rates)
{
    const auto request = currencyRequest(query);
    if (!request)
        return std::nullopt;
    return currencyConversion(*request, rates);
}

} // namespace NotchCore::SmartAnswers
