/*
 * Renders an application's icon for a QML image request, at the size the view asks for. The icon
 * comes from AppIcons; without one, the image stays null and its size is reported as empty.
 */
#include "Features/Agents/AppIconProvider.h"

#include "Features/Agents/AppIcons.h"

#include <QUrl>

namespace {
constexpr int kDefaultSide = 64;
}

AppIconProvider::AppIconProvider(AppIcons& icons) : QQuickImageProvider(QQuickImageProvider::Image), m_icons(&icons)
{
}

QImage AppIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QString bundleID = QUrl::fromPercentEncoding(id.toUtf8());
    QSize target = requestedSize;
    // A missing side takes the other's value: 32 by 0 becomes 32 by 32, and a request with neither
    // becomes 64 by 64.
    if (target.width() <= 0 && target.height() <= 0)
        target = QSize(kDefaultSide, kDefaultSide);
    else if (target.width() <= 0)
        target.setWidth(target.height());
    else if (target.height() <= 0)
        target.setHeight(target.width());

    QImage image;
    if (const auto icon = m_icons ? m_icons->icon(bundleID) : std::nullopt) {
        // The icon's own picture may be smaller than asked; scale it so the view gets its size.
        image = icon->pixmap(target).toImage();
        if (!image.isNull() && image.size() != target)
            image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (size)
        *size = image.size();
    return image;
}
