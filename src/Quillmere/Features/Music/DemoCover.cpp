#include "Features/Music/DemoCover.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

QImage DemoCover::image()
{
    constexpr int kSide = 300;
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The art is laid out with y upwards; at −70° the gradient runs down and to the right, so in
    // the image's own y-down coordinates its direction is (cos 70°, sin 70°). The ends sit where
    // the lines across that direction touch the outermost corners.
    const double angle = qDegreesToRadians(70.0);
    const QPointF dir(std::cos(angle), std::sin(angle));
    const QPointF centre(kSide / 2.0, kSide / 2.0);
    const double reach = (kSide / 2.0) * (std::abs(dir.x()) + std::abs(dir.y()));
    QLinearGradient gradient(centre - dir * reach, centre + dir * reach);
    gradient.setColorAt(0.0, QColor::fromRgbF(1.0f, 0.54f, 0.12f));
    gradient.setColorAt(0.5, QColor::fromRgbF(1.0f, 0.31f, 0.64f));
    gradient.setColorAt(1.0, QColor::fromRgbF(0.49f, 0.36f, 1.0f));
    painter.fillRect(image.rect(), gradient);

    painter.setPen(Qt::NoPen);
    // Rectangles given from the bottom-left corner, turned into top-left ones.
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.9f));
    painter.drawEllipse(QRectF(150, kSide - 150 - 90, 90, 90));
    painter.setBrush(QColor::fromRgbF(0.04f, 0.04f, 0.06f, 0.85f));
    painter.drawRoundedRect(QRectF(30, kSide - 30 - 54, 150, 54), 27, 27);
    return image;
}
