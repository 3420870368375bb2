/*
 * Answers a request for help or the version from the argument list alone. answer() looks for the
 * first such argument and returns the text of usage() or version(); it prints nothing and does not
 * exit, which is left to the caller.
 */
#include "App/CommandLine.h"

namespace CommandLine {

QString usage()
{
    // This is fixed text: a command or option changed elsewhere has to be changed here by hand.
    return QStringLiteral(
        "Usage: quillmere [--playground] [quillmere://COMMAND ...]\n"
        "\n"
        "Quillmere shows a live surface at the top centre of the screen. Started while it\n"
        "already runs, it hands its quillmere:// commands to the running one and exits.\n"
        "\n"
        "Options:\n"
        "  --playground   open the settings window on its playground tab\n"
        "  --help         show this text and exit\n"
        "  --version      show the version and exit\n"
        "\n"
        "Commands:\n"
        "  quillmere://timer?minutes=2&label=Tea   start a timer (hours, minutes, seconds,\n"
        "                                          duration, label)\n"
        "  quillmere://search                      open quick search\n"
        "  quillmere://listen                      ask a question by voice\n"
        "  quillmere://open?page=agents            open the notch on a page: music, timers,\n"
        "                                          calendar, agents, files, windows, stats, mirror\n"
        "  quillmere://notchcheck?dir=FOLDER       check which views reach under the cut-out\n"
        "  quillmere://shots?dir=FOLDER            render pictures of the notch\n"
        "  quillmere://demo?name=list&out=FOLDER   play a scripted feature demo\n"
        "  quillmere://snapshot?dir=FOLDER         film the live notch (add &states or &film)\n"
        "\n"
        "The developer commands write only inside $XDG_RUNTIME_DIR/quillmere (else the cache\n"
        "folder).\n");
}

QString version()
{
    // The version macro must expand to a string literal, because the compiler joins the three
    // pieces into one.
    return QStringLiteral("Quillmere " QUILLMERE_VERSION "\n");
}

std::optional<QString> answer(const QStringList& arguments)
{
    // The first argument is the program's name and is skipped; an empty list simply gives no
    // answer.
    for (const QString& argument : arguments.mid(1)) {
        // Arguments are compared whole and in order, so "--version --help" gives the version, and
        // unknown arguments are passed over.
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return usage();
        if (argument == QLatin1String("--version"))
            return version();
    }
    return std::nullopt;
}

} // namespace CommandLine
