#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// The one logging facility. `Log::info` stamps a message with the time of day, prints it,
/// appends it to the log file and keeps the newest lines for the settings window's console.
class Log final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList lines READ lines NOTIFY linesChanged)

public:
    static constexpr int kMaxLines = 300;

    static Log& shared();
    static Log* create(QQmlEngine*, QJSEngine*);

    /// Safe from any thread. Printing and the file append happen on the calling thread;
    /// the in-memory list is updated on the GUI thread.
    static void info(const QString& message);

    /// $XDG_STATE_HOME/quillmere/Quillmere.log.
    static QString fileURL();
    /// "[" + time of day in the user's locale + "] " + message.
    static QString stamp(const QString& message);

    QStringList lines() const { return m_lines; }

signals:
    void linesChanged();

private:
    Log() = default;
    void append(const QString& line);

    QStringList m_lines;
};
