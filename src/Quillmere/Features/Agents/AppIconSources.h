#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// AppIcons for QML: image URLs for an agent and a host, or the empty text when there is no
/// icon, so views can choose their fallback. Making the singleton registers the image
/// provider on its engine.
class AppIconSources : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    static AppIconSources* create(QQmlEngine* engine, QJSEngine*);

    /// "image://appicons/<id>" for the agent's application, or "".
    Q_INVOKABLE static QString agent(const QString& name);
    /// "image://appicons/<id>" for the host's application, or "" (also for an empty host).
    Q_INVOKABLE static QString host(const QString& name);
};
