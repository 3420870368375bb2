#pragma once

#include "NotchCore/TimerFaces.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The setup face's length, typed draft and steps; one per setup face, so a face built anew
/// starts again at 5:00 and not typing.
class TimerSetupModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int seconds READ seconds NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    /// The selected preset in minutes, or −1.
    Q_PROPERTY(int selectedMinutes READ selectedMinutes NOTIFY changed)
    /// The preset chips' minutes, in order.
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)

public:
    explicit TimerSetupModel(QObject* parent = nullptr);

    int seconds() const { return m_setup.seconds(); }
    bool editing() const { return m_setup.isEditing(); }
    QString draft() const { return QString::fromStdString(m_setup.draft()); }
    void setDraft(const QString& text);
    QString timeText() const { return QString::fromStdString(m_setup.timeText()); }
    QString caption() const { return QString::fromStdString(m_setup.caption()); }
    int selectedMinutes() const { return m_setup.selectedMinutes(); }
    QVariantList presets() const;

    /// A click on the time.
    Q_INVOKABLE void beginEditing();
    /// Escape.
    Q_INVOKABLE void cancelEditing();
    /// Return or loss of focus.
    Q_INVOKABLE void commitDraft();
    Q_INVOKABLE void minus();
    Q_INVOKABLE void plus();
    Q_INVOKABLE void pick(int minutes);
    /// The start chip: takes the draft and returns the length to start.
    Q_INVOKABLE int startSeconds();

    /// Whether the divider before preset `index` shows.
    Q_INVOKABLE bool dividerVisible(int index) const;
    /// A chip's label ("5m", "1hr") and help ("5 minute timer").
    Q_INVOKABLE static QString presetLabel(int minutes);
    Q_INVOKABLE static QString presetHelp(int minutes);
    /// The caption's words for whole seconds ("1 hour 2 minutes 5 seconds").
    Q_INVOKABLE static QString spoken(int seconds);

signals:
    void changed();

private:
    NotchCore::TimerSetup m_setup;
};
