/*
 * Builds the texts and links of a feedback note without sending anything. The kind's name is both
 * label and key, so fromString() searches kinds() with toString(). diagnostics() puts the system
 * summary together, with crashSummary() for its last part, and mailto() joins message, summary and
 * version into one encoded link.
 */
#include "Settings/Feedback.h"

#ifndef QUILLMERE_FEEDBACK_ADDRESS
// The build may define its own value; it must be a string literal, since address() wraps it in
// QStringLiteral.
#define QUILLMERE_FEEDBACK_ADDRESS "feedback@quillmere.app"
#endif
#ifndef QUILLMERE_SITE_HOST
#define QUILLMERE_SITE_HOST "quillmere.app"
#endif

const QList<Feedback::Kind>& Feedback::kinds()
{
    // A kind missing from this list cannot be found by fromString(), even if the switches below
    // know it.
    static const QList<Kind> all{Kind::bug, Kind::idea, Kind::love, Kind::question};
    return all;
}

QString Feedback::toString(Kind kind)
{
    switch (kind) {
    case Kind::bug:
        return QStringLiteral("Bug");
    case Kind::idea:
        return QStringLiteral("Idea");
    case Kind::love:
        return QStringLiteral("Love");
    case Kind::question:
        return QStringLiteral("Question");
    }
    return {};
}

std::optional<Feedback::Kind> Feedback::fromString(const QString& raw)
{
    for (Kind kind : kinds()) {
        if (toString(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString Feedback::symbol(Kind kind)
{
    switch (kind) {
    case Kind::bug:
        return QStringLiteral("ladybug");
    case Kind::idea:
        return QStringLiteral("lightbulb");
    case Kind::love:
        return QStringLiteral("heart");
    case Kind::question:
        return QStringLiteral("questionmark.circle");
    }
    return {};
}

QString Feedback::placeholder(Kind kind)
{
    switch (kind) {
    case Kind::bug:
        return QStringLiteral("What happened, and what did you expect? Steps to make it happen again help a lot.");
    case Kind::idea:
        return QStringLiteral("What should the notch do next?");
    case Kind::love:
        return QStringLiteral("What's working for you?");
    case Kind::question:
        return QStringLiteral("Ask away.");
    }
    return {};
}

QString Feedback::address()
{
    return QStringLiteral(QUILLMERE_FEEDBACK_ADDRESS);
}

QUrl Feedback::page()
{
    // The preprocessor puts the host between two adjacent literals, which the compiler joins into
    // one.
    return QUrl(QStringLiteral("https://" QUILLMERE_SITE_HOST "/feedback"));
}

QString Feedback::appVersion(const std::optional<QString>& shortVersion, const std::optional<QString>& build)
{
    return shortVersion.value_or(QStringLiteral("?")) + QStringLiteral(" (") + build.value_or(QStringLiteral("?"))
        + QLatin1Char(')');
}

QString Feedback::appVersion()
{
#if defined(QUILLMERE_APP_VERSION) && defined(QUILLMERE_APP_BUILD)
    return appVersion(QStringLiteral(QUILLMERE_APP_VERSION), QStringLiteral(QUILLMERE_APP_BUILD));
#else
    return appVersion(std::nullopt, std::nullopt);
#endif
}

QUrl Feedback::mailto(Kind kind, const QString& message, const std::optional<QString>& diagnostics,
                      const QString& version, const QString& to)
{
    // Trimming touches the message's ends only; line breaks inside it stay and are encoded as %0A.
    QString body = message.trimmed();
    if (diagnostics)
        body += QStringLiteral("\n\n— Diagnostics —\n") + *diagnostics;
    const QString subject =
        QStringLiteral("Quillmere ") + toString(kind).toLower() + QStringLiteral(" (v") + version + QLatin1Char(')');
    // The "@" of the address is left as it is; in the subject and body it is encoded.
    const QByteArray link = "mailto:" + QUrl::toPercentEncoding(to, "@")
        + "?subject=" + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body);
    // The bytes are already encoded, so strict parsing takes them without repairs; a malformed
    // link gives an invalid QUrl, which callers can test.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

QString Feedback::crashSummary(const Platform::RecentCrash& crash, const QLocale& locale)
{
    static const QString dot = QStringLiteral(" · ");
    QStringList lines{QStringLiteral("Last crash: ") + locale.toString(crash.date, QLocale::ShortFormat) + dot
                      + QStringLiteral("v") + crash.version + dot + crash.type + dot + QString::number(crash.count)
                      + QStringLiteral(" in 14 days")};
    // mid() copes with a shorter list, so three frames give three lines and none give only the
    // heading line.
    for (const QString& frame : crash.frames.mid(0, 5))
        lines.append(QStringLiteral("  ") + frame);
    return lines.join(QLatin1Char('\n'));
}

QString Feedback::diagnostics(const System& system, const QLocale& locale)
{
    // Three outcomes: no value stays "unknown", true is a notch, and false is the pill. Testing
    // only the inner bool would lose the first.
    QString display = QStringLiteral("unknown");
    if (system.cutout)
        display = *system.cutout ? QStringLiteral("has a notch") : QStringLiteral("no notch (pill)");
    const QStringList lines{
        QStringLiteral("Quillmere ") + system.appVersion,
        QStringLiteral("Linux ") + system.os,
        QStringLiteral("Computer ") + (system.model.isEmpty() ? QStringLiteral("unknown") : system.model)
            + QStringLiteral(" · ") + system.architecture,
        QStringLiteral("Display: ") + display,
        system.crash ? crashSummary(*system.crash, locale) : QStringLiteral("Last crash: none on record"),
    };
    return lines.join(QLatin1Char('\n'));
}
