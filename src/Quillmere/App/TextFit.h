#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// Fits text into a number of wrapped lines where Qt Quick's own eliding cannot: Text cuts
/// wrapped text only at its end, so a long path would lose its file name.
class TextFit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// `text` as it is when it wraps into at most `maxLines` lines of `width` in `font`;
    /// otherwise its start and its end around "…", as much of both as fits. A width of 0 or
    /// less (not laid out yet) gives the text unchanged.
    Q_INVOKABLE static QString elideMiddle(const QString& text, const QFont& font, double width, int maxLines);
    /// The number of lines `text` wraps into (at word boundaries, else anywhere).
    static int lineCount(const QString& text, const QFont& font, double width);
};
