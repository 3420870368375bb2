#include "App/AppDelegate.h"
#include "App/LiveAppTargets.h"
#include "App/SingleInstance.h"

#include <QApplication>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

int main(int argc, char** argv)
{
    // Placing panels over the top bar and moving other windows need X11 (XWayland under Wayland).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    // An accessory process: no taskbar window, and closing the settings window only hides it.
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList arguments = QApplication::arguments();
    QStringList urls;
    for (const QString& argument : arguments.mid(1)) {
        if (!argument.startsWith(QLatin1Char('-')))
            urls.append(argument);
    }

    SingleInstance instance;
    switch (instance.claim(urls)) {
    case SingleInstance::Role::Forwarded:
        return 0;
    case SingleInstance::Role::Failed:
        return 1;
    case SingleInstance::Role::Primary:
    case SingleInstance::Role::Standalone:
        break;
    }

    LiveAppTargets targets;
    AppDelegate delegate(targets, arguments);
    QObject::connect(&instance, &SingleInstance::openRequested, &delegate,
        [&delegate](const QString& url) { delegate.open({url}); });
    QTimer::singleShot(0, &delegate, [&delegate, urls] {
        delegate.applicationDidFinishLaunching();
        delegate.open(urls);
    });
    return app.exec();
}
