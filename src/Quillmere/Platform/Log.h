#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTime>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// The one logging facility. `Log::info` stamps a message with the time of day, prints it,
/// appends it to the log file and hands it to the Log object, which keeps the newest lines for
/// the settings window's console. The Shell makes that object and keeps it for the process (a
/// test makes its own); lines logged while none exists are only printed and written.
class Log final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList lines READ lines NOTIFY linesChanged)
    Q_PROPERTY(qint64 total READ total NOTIFY linesChanged)

public:
    static constexpr int kMaxLines = 300;

    /// Takes the lines logged from now on, until it is destroyed (a Log made while another
    /// lives takes them over and hands them back when it goes). GUI thread.
    /// QML would make its own default-constructed one in place of the engine's; hence no default.
    explicit Log(QObject* parent);
    ~Log() override;

    /// The QML singleton: the engine's Log (see Platform::QmlInstances).
    static Log* create(QQmlEngine* engine, QJSEngine*);

    /// Safe from any thread. Printing and the file append happen on the calling thread;
    /// the in-memory list is updated on the GUI thread.
    static void info(const QString& message);

    /// `text` from outside (a URL, a name, a message) made safe to put in a log line: line
    /// breaks, escape and other control characters and the bidirectional overrides become
    /// visible escapes ("\n", "\x1b", "\u{202e}"), so no outside text can forge a line or
    /// drive a terminal. Every outside text goes through this before it is logged.
    static QString escaped(const QString& text);

    /// $XDG_STATE_HOME/quillmere/Quillmere.log.
    static QString fileURL();
    /// "[" + time of day in the user's locale + "] " + message.
    static QString stamp(const QString& message);
    /// The same at `time` of day.
    static QString stamp(const QString& message, QTime time);

    QStringList lines() const { return m_lines; }
    /// Lines taken since this object was made: it keeps counting once the list is full.
    qint64 total() const { return m_total; }

Q_SIGNALS:
    void linesChanged();

private:
    void append(const QString& line);

    QStringList m_lines;
    qint64 m_total = 0;
    QPointer<Log> m_previous;
};
