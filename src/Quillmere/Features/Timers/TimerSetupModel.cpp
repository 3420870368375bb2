/*
 * Exposes the setup face's rules to QML by passing each call to m_setup. One signal, changed(),
 * serves every property except the constant presets, so a single edit refreshes the length, draft
 * and texts together.
 */
#include "Features/Timers/TimerSetupModel.h"

#include "NotchCore/Durations.h"

TimerSetupModel::TimerSetupModel(QObject* parent) : QObject(parent)
{
}

void TimerSetupModel::setDraft(const QString& text)
{
    // A bound text field that echoes the same draft stops here instead of causing another
    // changed().
    if (text == draft())
        return;
    m_setup.setDraft(text.toStdString());
    emit changed();
}

QVariantList TimerSetupModel::presets() const
{
    QVariantList list;
    for (int minutes : NotchCore::TimerSetup::kPresets)
        list.append(minutes);
    return list;
}

void TimerSetupModel::beginEditing()
{
    m_setup.beginEditing();
    emit changed();
}

void TimerSetupModel::cancelEditing()
{
    m_setup.cancelEditing();
    emit changed();
}

void TimerSetupModel::commitDraft()
{
    // Loss of focus may follow Return or Escape; outside editing there is no draft to take.
    if (!m_setup.isEditing())
        return;
    m_setup.commitDraft();
    emit changed();
}

void TimerSetupModel::minus()
{
    m_setup.minus();
    emit changed();
}

void TimerSetupModel::plus()
{
    m_setup.plus();
    emit changed();
}

void TimerSetupModel::pick(int minutes)
{
    m_setup.pick(minutes);
    emit changed();
}

int TimerSetupModel::startSeconds()
{
    const int seconds = m_setup.startSeconds();
    emit changed();
    return seconds;
}

bool TimerSetupModel::dividerVisible(int index) const
{
    // Nothing precedes preset 0, and a negative index must not be converted to a huge std::size_t.
    return index > 0 && m_setup.dividerVisible(std::size_t(index));
}

QString TimerSetupModel::presetLabel(int minutes)
{
    return QString::fromStdString(NotchCore::Durations::presetLabel(minutes));
}

QString TimerSetupModel::presetHelp(int minutes)
{
    return QString::fromStdString(NotchCore::Durations::presetHelp(minutes));
}

QString TimerSetupModel::spoken(int seconds)
{
    return QString::fromStdString(NotchCore::Durations::spokenText(seconds));
}
