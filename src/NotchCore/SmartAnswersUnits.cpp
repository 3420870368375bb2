/*
 * Converts amounts between units of the same kind, as in "5 km to miles". parseConversion reduces
 * a query to an amount and two names without checking what they mean, which lets the currency
 * conversion share it. convertUnits then looks both names up in a table built once on first use,
 * and goes through the dimension's base unit, so a unit needs one entry rather than one for each
 * partner. Unknown names and mixed dimensions give no answer.
 */
#include "NotchCore/SmartAnswers.h"
#include "NotchCore/UnicodeText.h"

#include <cmath>
#include <initializer_list>
#include <unordered_map>

namespace NotchCore::SmartAnswers {

namespace {

enum class Dimension { length, mass, temperature, volume, speed, information, duration, area, energy };

/// A unit as a linear map to its dimension's base unit: base = value × factor + offset.
struct Unit {
    // Compared before any arithmetic; without it, kilometres to kilograms would yield a number.
    Dimension dimension;
    // Must not be zero, as convertUnits divides by the target unit's factor.
    double factor;
    // Added after scaling. It is non-zero for Celsius and Fahrenheit, whose zero points are not
    // absolute zero.
    double offset = 0;
};

using UnitTable = std::unordered_map<std::string, Unit>;

// A later alias replaces an earlier one, so reusing a name silently changes its unit. Aliases must
// be lower case to match the text parseConversion returns.
void add(UnitTable& table, Unit unit, std::initializer_list<const char*> aliases)
{
    for (const char* alias : aliases)
        table.insert_or_assign(alias, unit);
}

// Base units: metre, kilogram, kelvin, litre, metre per second, byte, second, square
// metre, joule. Exact definitions throughout (international foot and pound, US liquid
// gallon and fluid ounce); the cup is the 240 ml cup of nutrition labels.
const UnitTable& units()
{
    static const UnitTable table = [] {
        using enum Dimension;
        // A gallon holds 128 fluid ounces, which makes one about 0.02957 litres. The tablespoon is
        // half of that and the teaspoon a sixth.
        constexpr double usFluidOunce = 3.785411784 / 128;
        UnitTable t;
        add(t, {length, 1}, {"m", "meter", "meters", "metre", "metres"});
        add(t, {length, 1000}, {"km", "kilometer", "kilometers", "kilometre", "kilometres"});
        add(t, {length, 0.01}, {"cm", "centimeter", "centimeters", "centimetre", "centimetres"});
        add(t, {length, 0.001}, {"mm", "millimeter", "millimeters"});
        add(t, {length, 1609.344}, {"mi", "mile", "miles"});
        add(t, {length, 0.3048}, {"ft", "foot", "feet"});
        add(t, {length, 0.0254}, {"inch", "inches", "\""});
        add(t, {length, 0.9144}, {"yd", "yard", "yards"});
        add(t, {length, 1852}, {"nmi", "nautical mile", "nautical miles"});
        add(t, {mass, 1}, {"kg", "kilo", "kilos", "kilogram", "kilograms"});
        add(t, {mass, 0.001}, {"g", "gram", "grams"});
        add(t, {mass, 0.000001}, {"mg", "milligram", "milligrams"});
        add(t, {mass, 0.45359237}, {"lb", "lbs", "pound", "pounds"});
        add(t, {mass, 0.45359237 / 16}, {"oz", "ounce", "ounces"});
        add(t, {mass, 0.45359237 * 14}, {"st", "stone", "stones"});
        // "ton" and "tons" mean the metric tonne here, not the 2000-pound ton.
        add(t, {mass, 1000}, {"t", "tonne", "tonnes", "ton", "tons"});
        add(t, {temperature, 1, 273.15}, {"c", "°c", "celsius", "degrees celsius", "centigrade"});
        // Kelvin = (F + 459.67) × 5/9, multiplied out to fit factor and offset: 212 °F gives
        // 117.78 + 255.37 = 373.15 K. 5.0 is needed because 5 / 9 on integers is 0.
        add(t, {temperature, 5.0 / 9, 459.67 * 5 / 9}, {"f", "°f", "fahrenheit", "degrees fahrenheit"});
        add(t, {temperature, 1}, {"k", "kelvin"});
        add(t, {volume, 1}, {"l", "liter", "liters", "litre", "litres"});
        add(t, {volume, 0.001}, {"ml", "milliliter", "milliliters", "millilitre", "millilitres"});
        add(t, {volume, 3.785411784}, {"gal", "gallon", "gallons"});
        add(t, {volume, 0.24}, {"cup", "cups"});
        add(t, {volume, usFluidOunce}, {"fl oz", "fluid ounce", "fluid ounces"});
        add(t, {volume, usFluidOunce / 2}, {"tbsp", "tablespoon", "tablespoons"});
        add(t, {volume, usFluidOunce / 6}, {"tsp", "teaspoon", "teaspoons"});
        add(t, {speed, 0.44704}, {"mph", "miles per hour"});
        add(t, {speed, 1 / 3.6}, {"kph", "kmh", "km/h", "kilometers per hour"});
        add(t, {speed, 1}, {"m/s", "meters per second"});
        // 3600.0 keeps the division in floating point; on integers 1852 / 3600 would be 0.
        add(t, {speed, 1852 / 3600.0}, {"knot", "knots", "kn"});
        // Data sizes are decimal: a kilobyte is 1000 bytes, not 1024.
        add(t, {information, 1e3}, {"kb", "kilobyte", "kilobytes"});
        add(t, {information, 1e6}, {"mb", "megabyte", "megabytes"});
        add(t, {information, 1e9}, {"gb", "gigabyte", "gigabytes"});
        add(t, {information, 1e12}, {"tb", "terabyte", "terabytes"});
        add(t, {duration, 1}, {"s", "sec", "secs", "second", "seconds"});
        add(t, {duration, 60}, {"min", "mins", "minute", "minutes"});
        add(t, {duration, 3600}, {"h", "hr", "hrs", "hour", "hours"});
        add(t, {area, 1}, {"m2", "m²", "sq m", "square meters", "square metres"});
        add(t, {area, 0.09290304}, {"ft2", "ft²", "sq ft", "square feet"});
        add(t, {area, 4046.8564224}, {"acre", "acres"});
        add(t, {area, 10000}, {"ha", "hectare", "hectares"});
        // "calorie" and "cal" mean the food calorie, that is the kilocalorie of 4184 joules.
        add(t, {energy, 4184}, {"kcal", "calorie", "calories", "cal"});
        add(t, {energy, 1000}, {"kj", "kilojoule", "kilojoules"});
        return t;
    }();
    return table;
}

} // namespace

std::optional<ConversionQuery> parseConversion(std::string_view query)
{
    // The amount comes first, with or without a space after it. The first name is matched lazily
    // and so ends at the earliest connecting word; both names may hold spaces, as in "fluid
    // ounces", but no digits.
    static const detail::Regex pattern(R"(^([\d.,]+)\s*([^\d]+?)\s+(?:to|in|into|as)\s+([^\d]+)$)");
    std::string text = detail::trimmed(detail::trimmedWhitespace(detail::lowercased(query)), U"?. ");
    text = detail::replacedAll(text, "convert ", "");
    text = detail::replacedAll(text, "how many ", "");
    const auto groups = pattern.firstMatch(text);
    if (!groups)
        return std::nullopt;
    // Commas count as thousands separators and are dropped, so "1,500" reads as 1500. The pattern
    // also accepts runs such as "1.2.3", which leaves the verdict to decimalValue.
    const auto amount = detail::decimalValue(detail::replacedAll((*groups)[1], ",", ""));
    if (!amount)
        return std::nullopt;
    return ConversionQuery{*amount, detail::trimmed((*groups)[2], U" \t"), detail::trimmed((*groups)[3], U" \t")};
}

std::optional<Conversion> convertUnits(std::string_view query)
{
    const auto parsed = parseConversion(query);
    if (!parsed)
        return std::nullopt;
    const UnitTable& table = units();
    const auto from = table.find(parsed->from);
    const auto to = table.find(parsed->to);
    if (from == table.end() || to == table.end() || from->second.dimension != to->second.dimension)
        return std::nullopt;
    // 100 "c" to "f": the base is 100 × 1 + 273.15 = 373.15; subtracting 255.372 leaves 117.778,
    // and dividing by 5/9 gives 212.
    const double base = parsed->amount * from->second.factor + from->second.offset;
    const double converted = (base - to->second.offset) / to->second.factor;
    // An amount near the top of the double range can overflow: no answer rather than "∞".
    if (!std::isfinite(converted))
        return std::nullopt;
    return Conversion{fmt(parsed->amount) + " " + parsed->from, fmt(converted) + " " + parsed->to, std::nullopt};
}

} // namespace NotchCore::SmartAnswers
