#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The open header's title and symbol name of each page.
class PageLabels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// For a page's raw value; empty for a text that names no page.
    Q_INVOKABLE static QString title(const QString& page);
    Q_INVOKABLE static QString symbol(const QString& page);
};
