#pragma once

#include <string>
#include <string_view>

namespace NotchCore {

/// The locale whose number and currency formats the answers use: ICU's default
/// locale, which ICU first takes from LC_ALL, LC_MESSAGES or LANG. Process-wide;
/// set it before other threads format. An identifier such as "en_US" or "de-CH";
/// false (and nothing changes) when ICU cannot take it.
bool setCurrentLocale(std::string_view id);

/// The current locale's identifier, for example "en_US".
std::string currentLocale();

} // namespace NotchCore
