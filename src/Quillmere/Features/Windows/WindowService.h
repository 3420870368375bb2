#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Platform {
class WindowManager;
}

class QQmlEngine;
class QJSEngine;

/// The window list and the window presets; the Shell makes one for the process.
class WindowService final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool trusted READ trusted NOTIFY trustedChanged)

public:
    /// `windowManager` says whether other windows may be read and moved.
    explicit WindowService(const Platform::WindowManager& windowManager, QObject* parent = nullptr);
    /// The QML singleton: the engine's WindowService (see Platform::QmlInstances).
    static WindowService* create(QQmlEngine* engine, QJSEngine*);

    /// Whether the process may read and move other windows, as noted at creation.
    bool trusted() const { return m_trusted; }
    /// Asks the window manager again, for a permission that can be granted while running.
    void refreshTrust();

signals:
    void trustedChanged();

private:
    const Platform::WindowManager& m_windowManager;
    bool m_trusted = false;
};
