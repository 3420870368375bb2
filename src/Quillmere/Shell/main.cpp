#include "Platform/BundledFonts.h"
#include "Platform/CrashHandler.h"
#include "Platform/CrashReports.h"
#include "Platform/FileLimit.h"
#include "Settings/Feedback.h"
#include "Shell/CommandLine.h"
#include "Shell/Shell.h"
#include "Shell/SingleInstance.h"

#include <QGuiApplication>
#include <QTimer>
#include <QuillmereModules.h>

#include <cstdio>
#include <thread>
#include <utility>

QUILLMERE_IMPORT_QML_MODULES;

int main(int argc, char** argv)
{
    // Help and the version need no display, no bus and no running instance.
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));
    if (const std::optional<QString> text = CommandLine::answer(raw)) {
        std::fputs(text->toLocal8Bit().constData(), stdout);
        return 0;
    }

    // Before any thread or event loop: a shortage of descriptors later must not reach the
    // wake-up pipes every event loop needs.
    Platform::raiseDescriptorLimit();

    // Placing panels over the top bar and moving other windows need X11 (XWayland under
    // Wayland). Without any X server Qt picks what there is, and those features say so.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QGuiApplication app(argc, argv);
    // Fontconfig's reading of the system's fonts and the bundled faces' registration take a
    // thread of their own while the instance is claimed and the shell is made: nothing reads
    // a font before the launch, which waits for them (the application object reads none).
    std::thread fonts([] {
        Platform::BundledFonts::hideSystemCopies();
        Platform::BundledFonts::load();
    });
    QGuiApplication::setApplicationName(QStringLiteral("Quillmere"));
    // A fatal signal leaves a small report that the feedback diagnostics summarise.
    Platform::CrashHandler::install(Platform::FolderCrashReports::defaultFolder(), Feedback::appVersion());
    // An accessory process: no taskbar window, and closing the settings window only hides it.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    const QStringList arguments = QGuiApplication::arguments();
    QStringList urls;
    for (const QString& argument : arguments.mid(1)) {
        if (!argument.startsWith(QLatin1Char('-')))
            urls.append(argument);
    }

    // The views' engine is made first: the notch's view compiles on its loader thread while
    // the instance is claimed and the shell is made. Its calls to this thread are answered
    // from the event loop and before each of the launch's steps.
    Shell::Views views = Shell::startViews();
    SingleInstance instance;
    switch (instance.claim(urls)) {
    case SingleInstance::Role::Forwarded:
        fonts.join();
        return 0;
    case SingleInstance::Role::Failed:
        fonts.join();
        return 1;
    case SingleInstance::Role::Primary:
    case SingleInstance::Role::Standalone:
        break;
    }

    Shell shell(arguments, std::move(views));
    // Before the first window, so no view waits on fontconfig for Inter or the symbols.
    fonts.join();
    AppDelegate& delegate = shell.delegate();
    // URLs handed over before the launch has run wait for it, as the stores are not up yet.
    bool launched = false;
    QStringList pending = urls;
    QObject::connect(&instance, &SingleInstance::openRequested, &delegate, [&](const QString& url) {
        if (launched)
            delegate.open({url});
        else
            pending.append(url);
    });
    QTimer::singleShot(0, &delegate, [&] {
        delegate.applicationDidFinishLaunching();
        instance.serveIntents(shell.intents());
        launched = true;
        delegate.open(std::exchange(pending, {}));
    });
    return app.exec();
}
