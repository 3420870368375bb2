// floor: the least a Qt Quick surface like the notch panel costs, to measure the
// application against. One transparent, frameless 800 × 440 window with the notch panel's
// window flags at the top centre of the screen, holding one Rectangle (Floor.qml).
//
//   floor [--mode panel|pulse] [--frame-log PATH] [--timer-animations]
//
// Prints "floor: first frame" once its first frame is on screen, and, with --frame-log,
// appends one line per swapped frame in the application's frame-log format (the
// application's own frame log, compiled in). --timer-animations asks for no swap interval, so
// that Qt drives the animations from a timer of one refresh period: what it does for a window
// whose swaps do not wait for the display once it has seen that (the application's windows,
// under Xvfb), where it would otherwise advance them by a whole period at every frame however
// fast frames come.

#include "Dev/FrameLog.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>
#include <QSurfaceFormat>

#include <cstdio>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 440;

int usage(const char* why)
{
    std::fprintf(stderr, "floor: %s\nusage: floor [--mode panel|pulse] [--frame-log PATH] [--timer-animations]\n", why);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);

    QString mode = QStringLiteral("panel");
    QString frameLogPath;
    bool timerAnimations = false;
    const QStringList arguments = QGuiApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--mode") && i + 1 < arguments.size())
            mode = arguments[++i];
        else if (argument == QLatin1String("--frame-log") && i + 1 < arguments.size())
            frameLogPath = arguments[++i];
        else if (argument == QLatin1String("--timer-animations"))
            timerAnimations = true;
        else
            return usage(qPrintable(QStringLiteral("unknown argument ") + argument));
    }
    if (mode != QLatin1String("panel") && mode != QLatin1String("pulse"))
        return usage(qPrintable(QStringLiteral("unknown mode ") + mode));

    FrameLog frameLog(frameLogPath);
    if (!frameLogPath.isEmpty() && !frameLog.isOpen())
        return usage(qPrintable(QStringLiteral("cannot open ") + frameLogPath));

    QQuickView view;
    // The notch panel's window: a frameless, always-on-top tool window that takes no focus,
    // transparent around what it draws.
    view.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    view.setColor(Qt::transparent);
    QSurfaceFormat format = view.format();
    format.setAlphaBufferSize(8);
    if (timerAnimations)
        format.setSwapInterval(0);
    view.setFormat(format);
    const QRect screen = view.screen() ? view.screen()->geometry() : QRect(0, 0, kWidth, kHeight);
    view.setGeometry(screen.x() + (screen.width() - kWidth) / 2, screen.y(), kWidth, kHeight);

    frameLog.attach(&view);
    bool first = true;
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [&] {
            if (first) {
                std::printf("floor: first frame\n");
                std::fflush(stdout);
            }
            first = false;
        },
        Qt::DirectConnection);

    view.setInitialProperties({{QStringLiteral("mode"), mode}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/floor/Floor.qml")));
    if (view.status() != QQuickView::Ready)
        return usage("Floor.qml did not load");
    view.show();
    return app.exec();
}
