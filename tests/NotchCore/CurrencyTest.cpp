/*
 * Checks currency answers from the typed query to the formatted line, without any network access.
 * Names and symbols are resolved to codes, currencyRequest reads amount and both codes without
 * needing rates, and currencyAnswer combines such a query with a rate table. Further tests cover
 * money formatting per locale, reading the service's JSON body into a table, and how long a table
 * stays fresh.
 */
#include "AnswerPrinters.h"

#include <gtest/gtest.h>

using NotchCore::Conversion;
using namespace NotchCore::SmartAnswers;

namespace {

using Currency = NotchCore::EnUsLocaleTest;

// Each rate is the number of units one USD buys, so converting divides by the source rate and
// multiplies by the target rate. XTS is zero on purpose, to give a division that must be refused.
const RateTable kRates = {{"USD", 1}, {"EUR", 0.9}, {"GBP", 0.8}, {"JPY", 150}, {"KWD", 0.3075}, {"XTS", 0}};

} // namespace

TEST_F(Currency, ResolvesNames)
{
    struct Case {
        const char* name;
        std::optional<std::string> code;
    };
    // A plain "pound" names several currencies and resolves to nothing, while "pound sterling" and
    // the symbol are clear.
    const Case cases[] = {
        {"dollars", "USD"},
        {"$", "USD"},
        {"us dollars", "USD"},
        {"€", "EUR"},
        {"pound sterling", "GBP"},
        {"£", "GBP"},
        {"₦", "NGN"},
        {"rmb", "CNY"},
        {"sek", "SEK"},
        {"nok", "NOK"},
        {"pln", "PLN"},
        {"pound", std::nullopt},
        {"pounds", std::nullopt},
        {"xyz", std::nullopt},
        {"", std::nullopt},
        {"usdd", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(currency(c.name), c.code) << c.name;
}

TEST_F(Currency, ReadsQueriesWithoutRates)
{
    EXPECT_EQ(currencyRequest("100 usd to eur"), (CurrencyRequest{100, "USD", "EUR"}));
    EXPECT_EQ(currencyRequest("50 £ to $"), (CurrencyRequest{50, "GBP", "USD"}));
    // Reading succeeds for codes that kRates lacks, which lets a caller learn the pair before it
    // has a table.
    EXPECT_EQ(currencyRequest("Convert 10 SEK in nok?"), (CurrencyRequest{10, "SEK", "NOK"}));
    EXPECT_EQ(currencyRequest("5 pounds to euros"), std::nullopt);
    EXPECT_EQ(currencyRequest("5 usd to pounds"), std::nullopt);
    EXPECT_EQ(currencyRequest("usd to eur"), std::nullopt);
}

TEST_F(Currency, ConvertsWithTheRateLine)
{
    const auto answer = currencyAnswer("100 usd to eur", kRates);
    EXPECT_EQ(answer, (Conversion{"$100.00", "€90.00", "1 USD = 0.9 EUR · daily rate"}));
    ASSERT_TRUE(answer);
    // The rate line takes part in the comparison, so the equality above really checks it.
    EXPECT_NE(*answer, (Conversion{answer->input, answer->output, std::nullopt}));

    // 50 / 0.8 × 1 = 62.50, and the line shows the rate for one unit, 1 / 0.8 = 1.25. For yen, 1 /
    // 150 is shown as 0.006667 and 1000 / 150 as $6.67.
    EXPECT_EQ(currencyAnswer("50 £ to $", kRates), (Conversion{"£50.00", "$62.50", "1 GBP = 1.25 USD · daily rate"}));
    EXPECT_EQ(currencyAnswer("1,000 yen to dollars", kRates),
              (Conversion{"¥1,000", "$6.67", "1 JPY = 0.006667 USD · daily rate"}));
    const auto dinars = currencyAnswer("1.2345 kwd to usd", kRates);
    ASSERT_TRUE(dinars);
    EXPECT_EQ(dinars->input, "KWD\u00A01.23");
}

TEST_F(Currency, MissingOrUnusableRatesGiveNothing)
{
    EXPECT_EQ(currencyAnswer("10 sek to nok", kRates), std::nullopt);
    EXPECT_EQ(currencyAnswer("10 usd to nok", kRates), std::nullopt);
    EXPECT_EQ(currencyConversion({10, "XTS", "USD"}, kRates), std::nullopt);
    EXPECT_EQ(currencyAnswer("10 usd to eur", {}), std::nullopt);
    EXPECT_EQ(currencyConversion({10, "USD", "EUR"}, {{"USD", -1}, {"EUR", 1}}), std::nullopt);
    // 1e308 × 10 overflows a double to infinity, which must not reach the formatted answer.
    EXPECT_EQ(currencyConversion({1e308, "USD", "EUR"}, {{"USD", 1}, {"EUR", 10}}), std::nullopt);
}

TEST_F(Currency, MoneyFollowsTheLocale)
{
    EXPECT_EQ(money(1234.5, "EUR"), "€1,234.50");
    ASSERT_TRUE(NotchCore::setCurrentLocale("de_DE"));
    EXPECT_EQ(money(1234.5, "EUR"), "1.234,50\u00A0€");
    ASSERT_TRUE(NotchCore::setCurrentLocale("en_US"));
    // A code that is not three letters cannot be formatted as a currency, so the plain number is
    // followed by the code as given.
    EXPECT_EQ(money(12.5, "X1"), "12.5 X1");
}

TEST(ExchangeRateBody, ReadsTheRatesObject)
{
    EXPECT_EQ(parseRates(R"({"result":"success","base_code":"USD","rates":{"USD":1,"EUR":0.92,"JPY":151.3}})"),
              (RateTable{{"USD", 1}, {"EUR", 0.92}, {"JPY", 151.3}}));
    // One bad rate spoils the whole table: a string or null next to a good USD entry gives
    // nothing, not a shorter table.
    const char* unusable[] = {
        "",
        R"({"result":"error"})",
        R"({"rates":[1,2]})",
        R"({"rates":{"USD":1,"EUR":"0.92"}})",
        R"({"rates":{"USD":1,"EUR":null}})",
        R"([{"rates":{"USD":1}}])",
        R"({"rates":{"USD":1,"EU)",
        "{\"rates\":{\"US\xff\":1}}",
        "<html>502 Bad Gateway</html>",
    };
    for (const char* body : unusable)
        EXPECT_EQ(parseRates(body), std::nullopt) << body;
}

TEST(ExchangeRateBody, TableLivesAnHour)
{
    const ExchangeRates rates{"USD", ExchangeRates::Seconds(100), kRates};
    EXPECT_FALSE(rates.isStale(ExchangeRates::Seconds(100)));
    // 3700 is exactly 3600 seconds after the fetch at 100 and still fresh; staleness starts beyond
    // that.
    EXPECT_FALSE(rates.isStale(ExchangeRates::Seconds(3700)));
    EXPECT_TRUE(rates.isStale(ExchangeRates::Seconds(3700.5)));
}
