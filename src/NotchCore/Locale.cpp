/*
 * Reads and replaces ICU's default locale; the identifier is copied to a string first because ICU
 * needs a null-terminated one.
 */
#include "NotchCore/Locale.h"

#include <unicode/locid.h>

namespace NotchCore {

bool setCurrentLocale(std::string_view id)
{
    const icu::Locale locale(std::string(id).c_str());
    if (locale.isBogus())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(locale, status);
    return U_SUCCESS(status);
}

std::string currentLocale()
{
    return icu::Locale::getDefault().getName();
}

} // namespace NotchCore
