#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

/// The pages' entries (Base/NotchPage) as the views read them: the open header's title and
/// symbol name of each page, and the page's view.
class PageLabels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// For a page's raw value; empty for a text that names no page.
    Q_INVOKABLE static QString title(const QString& page);
    Q_INVOKABLE static QString symbol(const QString& page);
    /// The page's QML file; empty for a text that names no page.
    Q_INVOKABLE static QUrl source(const QString& page);
    /// Every page's raw value in case order.
    Q_INVOKABLE static QStringList pages();

    /// Where a QML file of the program (a path relative to src/Quillmere) is found.
    static QUrl qmlFile(const QString& file);
};
