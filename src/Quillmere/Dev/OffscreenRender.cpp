/*
 * Makes QML views in windows that stay hidden and turns them into PNG files. The window from make
 * goes to render, whose image goes to writePng, while spin gives bindings, timers and animations
 * time to run in between. Failures travel as values: an empty view, a null image or false. An
 * empty view has no window to dereference, so it must be checked before render.
 */
#include "Dev/OffscreenRender.h"

#include "Notch/NotchManager.h"
#include "Platform/Log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSaveFile>
#include <QtMath>

#include <algorithm>

namespace OffscreenRender {

QSizeF baseSize(const NotchManager* manager, QSizeF fallback)
{
    if (manager)
        for (const NotchController* controller : manager->controllers())
            if (controller->state().style() == NotchState::Style::notch)
                return controller->state().baseSize();
    return fallback;
}

View make(QQmlEngine& engine, const QUrl& url, const QVariantMap& properties, QSizeF size)
{
    View view;
    QQmlComponent component(&engine, url);
    // Qt 6.4 crashes making a component that did not compile.
    if (!component.isReady()) {
        Log::info(QStringLiteral("Cannot make the view %1: %2").arg(url.toString(), component.errorString()));
        return view;
    }
    QObject* object = component.createWithInitialProperties(properties);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        Log::info(QStringLiteral("Cannot make the view %1: %2").arg(url.toString(), component.errorString()));
        delete object;
        return view;
    }
    view.window = std::make_unique<QQuickWindow>();
    view.window->setFlags(Qt::FramelessWindowHint | Qt::Tool);
    view.window->setColor(Qt::transparent);
    // Rounded up so a fractional size is not cut off: 220.5 points wide gives a window of 221,
    // while the item keeps 220.5.
    view.window->resize(qCeil(size.width()), qCeil(size.height()));
    // The QObject parent makes the window own the item; the visual parent on the next line is what
    // gets it drawn.
    item->setParent(view.window.get());
    item->setParentItem(view.window->contentItem());
    item->setSize(size);
    view.item = item;
    return view;
}

void spin(double seconds)
{
    const QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::max<qint64>(1, deadline.remainingTime())));
        // processEvents can leave deleteLater objects pending, so they are flushed here on each
        // pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QImage render(QQuickWindow& window)
{
    // A window that was never shown renders one frame of its own into a texture, with the
    // scene graph's polish (the positioners' layout) first.
    QImage image = window.grabWindow();
    // The one-off GPU context can fail for a passing reason while other windows render.
    for (int attempt = 1; image.isNull() && attempt < 3; ++attempt) {
        spin(0.05);
        image = window.grabWindow();
    }
    // Emitted by hand for handlers that wait for a frame; processEvents then delivers what they
    // queued.
    emit window.afterAnimating();
    QCoreApplication::processEvents();
    return image;
}

bool writePng(const QImage& image, const QString& path)
{
    if (image.isNull())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Without a commit QSaveFile drops its temporary file, so a failed encode leaves an earlier
    // picture at this path intact.
    return image.save(&file, "PNG") && file.commit();
}

} // namespace OffscreenRender
