#pragma once

#include "NotchCore/Locale.h"
#include "NotchCore/SmartAnswers.h"

#include <gtest/gtest.h>

#include <ostream>

namespace NotchCore {

// Lets test failures print answers readably.
inline void PrintTo(const Conversion& c, std::ostream* out)
{
    *out << "{\"" << c.input << "\", \"" << c.output << "\", "
         << (c.detail ? "\"" + *c.detail + "\"" : std::string("none")) << "}";
}

inline void PrintTo(const TranslationRequest& r, std::ostream* out)
{
    *out << "{\"" << r.text << "\", " << r.source.value_or("none") << ", " << r.target << "}";
}

namespace SmartAnswers {

inline void PrintTo(const ConversionQuery& q, std::ostream* out)
{
    *out << "{" << q.amount << ", \"" << q.from << "\", \"" << q.to << "\"}";
}

inline void PrintTo(const CurrencyRequest& r, std::ostream* out)
{
    *out << "{" << r.amount << ", " << r.from << ", " << r.to << "}";
}

inline void PrintTo(const Translation& t, std::ostream* out)
{
    *out << "{\"" << t.text << "\", " << t.source << "}";
}

} // namespace SmartAnswers

/// Answers are formatted in the current locale; these tests read them in en_US.
class EnUsLocaleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(setCurrentLocale("en_US")); }
};

} // namespace NotchCore
