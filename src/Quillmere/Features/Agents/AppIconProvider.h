#pragma once

#include <QPointer>
#include <QQuickImageProvider>

class AppIcons;

/// Serves "image://appicons/<bundle identifier>" from AppIcons. Synchronous: AppIcons is
/// GUI-thread only, so images that use it must not set `asynchronous`.
class AppIconProvider final : public QQuickImageProvider {
public:
    static constexpr const char* kName = "appicons";

    /// The engine that gets the provider owns it; `icons` must outlive the engine's views.
    explicit AppIconProvider(AppIcons& icons);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    QPointer<AppIcons> m_icons;
};
