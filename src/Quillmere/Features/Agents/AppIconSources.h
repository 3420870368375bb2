#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// AppIcons for QML: image URLs for an agent and a host, or the empty text when there is no
/// icon, so views can choose their fallback. The singleton is made through create(), which
/// registers the image provider on its engine; hence no public constructor.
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
    AppIconSources() = default;
};
