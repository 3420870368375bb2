#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppIcons;

/// AppIcons for QML: image URLs for an agent and a host, or the empty text when there is no
/// icon, so views can choose their fallback. The singleton is made through create(), which
/// takes the engine's AppIcons (Platform::QmlInstances) and registers the image provider on
/// the engine; hence no public constructor.
class AppIconSources : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static AppIconSources* create(QQmlEngine* engine, QJSEngine*);

    /// "image://appicons/<id>" for the agent's application, or "".
    Q_INVOKABLE QString agent(const QString& name) const;
    /// "image://appicons/<id>" for the host's application, or "" (also for an empty host).
    Q_INVOKABLE QString host(const QString& name) const;

private:
    explicit AppIconSources(AppIcons* icons);

    QPointer<AppIcons> m_icons;
};
