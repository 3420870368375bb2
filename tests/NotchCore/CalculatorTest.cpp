/*
 * Feeds typed queries to calculate and compares the result with the text it has to show, or with
 * nothing where the query is not a sum to answer. One table covers grammar, number formatting and
 * refused input, a second test covers extreme nesting, and the last one switches the locale and
 * looks at the separators again.
 */
#include "AnswerPrinters.h"

#include <gtest/gtest.h>

using NotchCore::Conversion;
using namespace NotchCore::SmartAnswers;

namespace {

using Calculator = NotchCore::EnUsLocaleTest;

// The third member stays empty because a sum has no extra line, unlike a currency conversion with
// its rate.
std::optional<Conversion> answer(const char* input, const char* output)
{
    return Conversion{input, output, std::nullopt};
}

} // namespace

TEST_F(Calculator, AnswersTable)
{
    struct Case {
        const char* query;
        std::optional<Conversion> expected;
    };
    // Power groups from the right, so 2^3^2 is 2^9 = 512, while a leading minus binds tighter, so
    // -2^2 is (-2)^2 = 4. Each percent sign divides by 100, so 50%% is 0.005 and 10+5% is 10.05,
    // not 10.5. The echoed query loses its outer blanks but keeps its equals signs.
    const Case cases[] = {
        {"42", std::nullopt},
        {"-5", answer("-5", "-5")},
        {"What is 2+2?", answer("What is 2+2?", "4")},
        {"what is calc 3*3", answer("what is calc 3*3", "9")},
        {"  = 7-2 =\t", answer("= 7-2 =", "5")},
        {"2 x 3", answer("2 x 3", "6")},
        {"2×3", answer("2×3", "6")},
        {"6 ÷ 4", answer("6 ÷ 4", "1.5")},
        {"9 − 10", answer("9 − 10", "-1")},
        {"max(2,3)", std::nullopt},
        {"box+1", std::nullopt},
        {"1,000+1", answer("1,000+1", "1,001")},
        {"15% of 80", answer("15% of 80", "12")},
        {"1,500 % OF 2", answer("1,500% of 2", "30")},
        {". % of 5", std::nullopt},
        {"2^3^2", answer("2^3^2", "512")},
        {"-2^2", answer("-2^2", "4")},
        {"2^-1", answer("2^-1", "0.5")},
        {"--5", answer("--5", "5")},
        {"(1+2)×3", answer("(1+2)×3", "9")},
        {"(1+2", std::nullopt},
        {"()", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"1/0", std::nullopt},
        {"0/0", std::nullopt},
        {"10^400", std::nullopt},
        {"5%3", std::nullopt},
        {"2(3)", std::nullopt},
        {"1.2.3+1", std::nullopt},
        {"50%", answer("50%", "0.5")},
        {"50%%", answer("50%%", "0.005")},
        {"10+5%", answer("10+5%", "10.05")},
        {"0.1+0.2", answer("0.1+0.2", "0.3")},
        {"2/3", answer("2/3", "0.666667")},
        {"1/3", answer("1/3", "0.333333")},
        {"10/3", answer("10/3", "3.3333")},
        {"1000/3", answer("1000/3", "333.33")},
        {"-1/3", answer("-1/3", "-0.333333")},
        {"10^20", answer("10^20", "100,000,000,000,000,000,000")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calculate(c.query), c.expected) << c.query;
}

TEST_F(Calculator, DeepNestingGivesNothingInsteadOfExhaustingTheStack)
{
    // Fifty levels must still be worked out, so a depth limit may not be set below that.
    const std::string nested = std::string(50, '(') + "1+1" + std::string(50, ')');
    EXPECT_EQ(calculate(nested), answer(nested.c_str(), "2"));

    EXPECT_EQ(calculate(std::string(200000, '(') + "1" + std::string(200000, ')')), std::nullopt);
    EXPECT_EQ(calculate(std::string(200000, '-') + "1"), std::nullopt);
    std::string tower;
    for (int i = 0; i < 100000; ++i)
        tower += "2^";
    EXPECT_EQ(calculate(tower + "1"), std::nullopt);
}

TEST_F(Calculator, FormatFollowsTheCurrentLocale)
{
    EXPECT_EQ(fmt(1234567.891), "1,234,567.89");
    ASSERT_TRUE(NotchCore::setCurrentLocale("de_DE"));
    EXPECT_EQ(fmt(1234567.891), "1.234.567,89");
    // The query is still read with a point as decimal mark; the German marks appear in the output
    // alone.
    EXPECT_EQ(calculate("1000+0.5"), answer("1000+0.5", "1.000,5"));
}
