/*
 * Picks a voice language in four passes over the list, from the closest match to the loosest,
 * returning the list's own spelling.
 */
#include "Platform/SpeechOutput.h"

namespace Platform {

QString SpeechOutput::chooseLanguage(const QString& language, const QStringList& available)
{
    const auto normal = [](QString tag) { return tag.replace(QLatin1Char('_'), QLatin1Char('-')).toLower(); };
    const auto primary = [&](const QString& tag) { return normal(tag).section(QLatin1Char('-'), 0, 0); };
    const QString wanted = normal(language);

    for (const QString& tag : available)
        if (normal(tag) == wanted)
            return tag;
    // With "pt_BR" wanted and "en-US" and "pt-PT" available, no tag equals "pt-br", but both
    // primary parts are "pt", so "pt-PT" wins.
    if (!wanted.isEmpty())
        for (const QString& tag : available)
            if (primary(tag) == primary(wanted))
                return tag;
    for (const QString& tag : available)
        if (normal(tag) == QLatin1String("en-us"))
            return tag;
    for (const QString& tag : available)
        if (primary(tag) == QLatin1String("en"))
            return tag;
    return {};
}

} // namespace Platform
