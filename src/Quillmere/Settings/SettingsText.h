#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

/// The texts and small rules of the settings tabs that are worth a table test: slider
/// labels, the page switches, the update caption, the agent server's caption and example
/// command. Stateless; QML reaches it as the singleton SettingsText.
class SettingsText final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SettingsText(QObject* parent = nullptr) : QObject(parent) { }

    /// The hover delay in whole milliseconds (truncated), then " ms": 0.25 → "250 ms".
    Q_INVOKABLE static QString hoverLabel(double seconds);
    /// The window gap in whole points (truncated), then " pt".
    Q_INVOKABLE static QString gapLabel(double points);
    /// The page list after its switch for `page` was turned `on`: turning on rebuilds the list
    /// in case order; turning off removes the page unless it is the last one left.
    Q_INVOKABLE static QStringList pagesAfter(const QStringList& pages, const QString& page, bool on);
    /// The caption under the update switch.
    Q_INVOKABLE static QString updatesCaption(bool automatic, const QString& lastChecked);
    /// "Server: http://127.0.0.1:<port> · token in ~/.quillmere/token", the port without grouping.
    Q_INVOKABLE static QString serverCaption(int port);
    /// The shell command that posts one Notification event to the hook server on `port`. The
    /// working folder goes into the JSON through jq, so a folder name with blanks, quotes or
    /// backslashes can neither split the command nor break the body.
    Q_INVOKABLE static QString exampleCommand(int port);
};
