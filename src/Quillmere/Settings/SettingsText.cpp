/*
 * Words the labels, captions and sample command of the settings tabs and works out the page list
 * that a switch leaves behind. Nothing is stored between calls: the result follows from the
 * arguments, and for a page turned on also from the case order in NotchPages.
 */
#include "Settings/SettingsText.h"

#include "Base/NotchPage.h"

#include <cmath>

QString SettingsText::hoverLabel(double seconds)
{
    // Multiplied before the cut, so parts of a second count: 0.0999 gives 99.9 and reads "99 ms".
    return QString::number(static_cast<qint64>(std::trunc(seconds * 1000))) + QStringLiteral(" ms");
}

QString SettingsText::gapLabel(double points)
{
    return QString::number(static_cast<qint64>(std::trunc(points))) + QStringLiteral(" pt");
}

QStringList SettingsText::pagesAfter(const QStringList& pages, const QString& page, bool on)
{
    if (on) {
        QStringList rebuilt;
        // Walking the known pages instead of the given list sets the order, drops unknown names
        // and keeps a page that was already on from appearing twice.
        for (NotchPage each : NotchPages::allCases()) {
            const QString name = NotchPages::toString(each);
            if (pages.contains(name) || name == page)
                rebuilt.append(name);
        }
        return rebuilt;
    }
    // At least one page always stays.
    if (pages.size() < 2)
        return pages;
    QStringList kept = pages;
    // Takes out repeated entries too; a page that is not in the list leaves it as it was.
    kept.removeAll(page);
    return kept;
}

QString SettingsText::updatesCaption(bool automatic, const QString& lastChecked)
{
    const QString first = automatic
        ? QStringLiteral("Quillmere checks once a day and installs new versions in the background; "
                         "they take effect the next time it starts. ")
        : QStringLiteral("You'll be asked before anything is downloaded. Use Check now, or Check "
                         "for Updates… in the menu-bar pill. ");
    // The full stop is added here, so `lastChecked` comes without one.
    return first + lastChecked + QLatin1Char('.');
}

QString SettingsText::serverCaption(int port)
{
    return QStringLiteral("Server: http://127.0.0.1:") + QString::number(port)
        + QStringLiteral(" · token in ~/.quillmere/token");
}

QString SettingsText::exampleCommand(int port)
{
    // Each line but the last ends in a backslash, which makes the shell read the joined lines as
    // one command; a line added above the URL needs one too.
    const QStringList lines{
        QStringLiteral("curl -s \\"),
        QStringLiteral("  -H \"X-Quillmere-Token: $(cat ~/.quillmere/token)\" \\"),
        QStringLiteral("  -H \"X-Quillmere-Agent: ChatGPT\" \\"),
        QStringLiteral("  -d \"$(jq -cn --arg cwd \"$PWD\" "
                       "'{session_id:\"my-agent\",hook_event_name:\"Notification\",cwd:$cwd,"
                       "message:\"Needs your attention\"}')\" \\"),
        QStringLiteral("  http://127.0.0.1:") + QString::number(port) + QStringLiteral("/event"),
    };
    return lines.join(QLatin1Char('\n'));
}
