#pragma once

#include "Settings/Feedback.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace Platform {
class Clock;
class CrashReports;
class DesktopEntries;
class Screens;
} // namespace Platform

/// What the feedback tab does: the summary, sending the note by mail and copying the address.
/// The Shell makes one; QML reaches it as the singleton FeedbackActions. GUI thread only.
class FeedbackActions final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList kinds READ kinds CONSTANT)
    Q_PROPERTY(QUrl page READ page CONSTANT)
    Q_PROPERTY(QString address READ address CONSTANT)

public:
    /// Hands a mail link to the mail application; false when none takes it.
    using MailOpener = std::function<bool(const QUrl&)>;

    struct Collaborators {
        const Platform::Screens& screens;
        const Platform::CrashReports& crashes;
        const Platform::Clock& clock;
        const Platform::DesktopEntries& entries;
    };
    /// `open` empty: the desktop's handler of mailto links, when it has one.
    explicit FeedbackActions(Collaborators parts, MailOpener open = {}, QObject* parent = nullptr);
    static FeedbackActions* create(QQmlEngine* engine, QJSEngine*);

    QStringList kinds() const;
    QUrl page() const { return Feedback::page(); }
    QString address() const { return Feedback::address(); }
    Q_INVOKABLE static QString placeholder(const QString& kind);
    Q_INVOKABLE static QString symbol(const QString& kind);

    /// What this computer is, as the summary reads it now.
    Feedback::System system() const;
    /// The summary shown under "What's included" and attached to a note.
    Q_INVOKABLE QString diagnostics() const;
    /// Sends the note of `kind` with `diagnostics` (a string) or without (null); whether a
    /// mail application took the link.
    Q_INVOKABLE bool send(const QString& kind, const QString& message, const QVariant& diagnostics);
    /// Puts the feedback address on the clipboard as plain text.
    Q_INVOKABLE void copyAddress() const;

private:
    Collaborators m_parts;
    MailOpener m_open;
};
