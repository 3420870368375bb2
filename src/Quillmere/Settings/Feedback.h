#pragma once

#include "Platform/CrashReports.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QUrl>

#include <optional>

/// Feedback by mail: the kinds of note, the maker's address and page (settings of the build),
/// the mail link, and the diagnostics summary that may go with a note. Nothing here talks to a
/// server: sending hands a mailto link to the desktop.
class Feedback {
public:
    enum class Kind { bug, idea, love, question };
    static const QList<Kind>& kinds();
    /// "Bug", "Idea", "Love", "Question": the picker's label and the raw value.
    static QString toString(Kind kind);
    static std::optional<Kind> fromString(const QString& raw);
    static QString symbol(Kind kind);
    /// What the empty editor says for this kind.
    static QString placeholder(Kind kind);

    /// The maker's feedback address.
    static QString address();
    /// The "/feedback" page of the product's site.
    static QUrl page();
    /// "<version> (<build>)" with "?" for a missing part.
    static QString appVersion(const std::optional<QString>& shortVersion, const std::optional<QString>& build);
    /// This build's version string.
    static QString appVersion();

    /// The mail link of a note: subject "Quillmere <kind> (v<version>)", the body the trimmed
    /// message followed, when given, by the diagnostics after a separator. Every character
    /// outside the unreserved set is percent-encoded, so the note cannot add fields to the link.
    static QUrl mailto(Kind kind, const QString& message, const std::optional<QString>& diagnostics,
                       const QString& version = appVersion(), const QString& to = address());

    /// What the summary is made from; the live values come from FeedbackActions.
    struct System {
        QString appVersion;
        /// The kernel and the distribution, e.g. "6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))".
        QString os;
        /// The computer's model from its firmware; empty when unreadable.
        QString model;
        /// The processor family, e.g. "x86_64".
        QString architecture;
        /// Whether the main screen has a camera cut-out; none when there is no screen.
        std::optional<bool> cutout;
        std::optional<Platform::RecentCrash> crash;
    };
    /// The five-part summary, lines joined by "\n", no trailing line break.
    static QString diagnostics(const System& system, const QLocale& locale = QLocale());
    /// "Last crash: <date> · v<version> · <type> · <n> in 14 days", then up to five frames of
    /// the program's own, each indented by two blanks.
    static QString crashSummary(const Platform::RecentCrash& crash, const QLocale& locale = QLocale());
};
