#pragma once

#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

/// One QML view in an offscreen window over an opaque black background (the notch's),
/// rendered with the software scene graph and grabbed as a person would see it.
class ViewShot {
public:
    ViewShot(const QByteArray& qml, QSize size, const QVariantMap& properties = {})
    {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_window.setColor(Qt::black);
        m_window.resize(size);
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/shot.qml")));
        m_root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
        m_error = component.errorString();
        if (!m_root)
            return;
        m_root->setParentItem(m_window.contentItem());
        m_window.show();
        if (!QTest::qWaitForWindowExposed(&m_window))
            m_error = QStringLiteral("the window was never exposed");
    }

    QQmlEngine& engine() { return m_engine; }
    QQuickItem* root() const { return m_root.get(); }
    QString error() const { return m_error; }

    /// Renders now and keeps the picture; `name` (when given) saves it under build/shots.
    QImage grab(const QString& name = {})
    {
        m_image = m_window.grabWindow();
        if (!name.isEmpty())
            m_image.save(QStringLiteral(QM_SHOTS_DIR "/") + name + QStringLiteral(".png"));
        return m_image;
    }
    QColor at(int x, int y) const { return m_image.pixelColor(x, y); }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
    QString m_error;
    QImage m_image;
};
