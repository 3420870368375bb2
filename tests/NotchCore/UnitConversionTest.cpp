/*
 * Feeds typed queries to parseConversion, which splits one into amount and two unit texts, and to
 * convertUnits, which also works out the answer. Whole optional values are compared, so a row
 * expects either an exact result or nothing at all. The tests run under the fixture aliased here
 * as UnitConversion.
 */
#include "AnswerPrinters.h"

#include <gtest/gtest.h>

using NotchCore::Conversion;
using namespace NotchCore::SmartAnswers;

namespace {

using UnitConversion = NotchCore::EnUsLocaleTest;

// Returns an optional so that a row can hold either an expected answer or std::nullopt in the same
// column; the third field is expected empty.
std::optional<Conversion> answer(const char* input, const char* output)
{
    return Conversion{input, output, std::nullopt};
}

} // namespace

TEST_F(UnitConversion, SplitsTheQuery)
{
    struct Case {
        const char* query;
        std::optional<ConversionQuery> expected;
    };
    // Splitting does not check that the units exist or fit together: "100 usd to eur" splits
    // although it is no unit conversion. Units come back in lower case without the closing "?.",
    // and the amount loses its grouping comma, so "1,500.5" becomes 1500.5.
    const Case cases[] = {
        {"5 km to mi", ConversionQuery{5, "km", "mi"}},
        {"  Convert 1,500.5 Nautical Miles into KM?. ", ConversionQuery{1500.5, "nautical miles", "km"}},
        {"how many 3 fl oz in ml", ConversionQuery{3, "fl oz", "ml"}},
        {"5km as mi", ConversionQuery{5, "km", "mi"}},
        {"100 usd to eur", ConversionQuery{100, "usd", "eur"}},
        {"how many cm in 1 m", std::nullopt},
        {"5 km tomi", std::nullopt},
        {"5 km to 3 mi", std::nullopt},
        {"km to mi", std::nullopt},
        {"1.2.3 km to mi", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseConversion(c.query), c.expected) << c.query;
}

TEST_F(UnitConversion, ConvertsTable)
{
    struct Case {
        const char* query;
        std::optional<Conversion> expected;
    };
    // The left text keeps the amount as typed, while the result is formatted anew. Some units are
    // ambiguous and these rows fix their meaning: "cal" is the kilocalorie (2 * 4.184 = 8.368 kj),
    // "ton" is metric and "gb" counts in thousands. Temperatures need an offset as well as a
    // factor: (98.6 - 32) * 5 / 9 = 37.
    const Case cases[] = {
        {"5 km to mi", answer("5 km", "3.1069 mi")},
        {"convert 5 km to mi", answer("5 km", "3.1069 mi")},
        {"5km to mi", answer("5 km", "3.1069 mi")},
        {"100 c to f", answer("100 c", "212 f")},
        {"0 k to c", answer("0 k", "-273.15 c")},
        {"98.6 °F in °C", answer("98.6 °f", "37 °c")},
        {"1,000 m in km", answer("1,000 m", "1 km")},
        {"2 cal to kj", answer("2 cal", "8.368 kj")},
        {"1 ton to kg", answer("1 ton", "1,000 kg")},
        {"5 nautical miles to km", answer("5 nautical miles", "9.26 km")},
        {"3 fl oz in ml", answer("3 fl oz", "88.7206 ml")},
        {"10 sq ft as sq m", answer("10 sq ft", "0.92903 sq m")},
        {"1 acre to m²", answer("1 acre", "4,046.86 m²")},
        {"12\" to cm", answer("12 \"", "30.48 cm")},
        {"1 cup to ml", answer("1 cup", "240 ml")},
        {"1 gb to mb", answer("1 gb", "1,000 mb")},
        {"90 min in hours", answer("90 min", "1.5 hours")},
        {"60 mph to kph", answer("60 mph", "96.5606 kph")},
        {"2 st to lb", answer("2 st", "28 lb")},
        {"5 km to kg", std::nullopt},
        {"5 parsecs to km", std::nullopt},
        {"5 pounds to euros", std::nullopt},
        {"how many feet in a mile", std::nullopt},
        {"5 km tomi", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertUnits(c.query), c.expected) << c.query;
}

TEST_F(UnitConversion, OverflowGivesNothing)
{
    // 1e307 still fits a double, but the factor of a million from km to mm would take it to 1e313,
    // past the limit of about 1.8e308.
    EXPECT_EQ(convertUnits("1" + std::string(307, '0') + " km to mm"), std::nullopt);
    // Here the amount itself, 1e400, is already too large for a double before any factor is
    // applied.
    EXPECT_EQ(convertUnits("1" + std::string(400, '0') + " km to m"), std::nullopt);
}
