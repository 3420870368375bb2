#pragma once

#include <QQuickImageProvider>

/// Serves "image://appicons/<bundle identifier>" from AppIcons. Synchronous: AppIcons is
/// GUI-thread only, so images that use it must not set `asynchronous`.
class AppIconProvider final : public QQuickImageProvider {
public:
    static constexpr const char* kName = "appicons";

    AppIconProvider();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
