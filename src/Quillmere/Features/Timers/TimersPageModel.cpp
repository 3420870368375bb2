/*
 * Works out what the timers page shows. Each store signal runs update(), which rebuilds the face,
 * timer, label and time left together; the getters read that state until the next one. The button
 * methods hand the kept timer copy back to the store, which uses it to find the timer meant.
 */
#include "Features/Timers/TimersPageModel.h"

#include "Features/Timers/TimerStore.h"
#include "NotchCore/Durations.h"
#include "NotchCore/TimerFaces.h"

#include <cmath>

TimersPageModel::TimersPageModel(QObject* parent) : QObject(parent)
{
}

void TimersPageModel::setStore(TimerStore* store)
{
    if (m_store == store)
        return;
    // Otherwise the former store would go on triggering update().
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store, &TimerStore::timersChanged, this, &TimersPageModel::update);
        connect(m_store, &TimerStore::ringingChanged, this, &TimersPageModel::update);
        connect(m_store, &TimerStore::nowChanged, this, &TimersPageModel::update);
    }
    // Refreshed before storeChanged(), so its handlers already see the new store's face.
    update();
    emit storeChanged();
}

void TimersPageModel::update()
{
    // Reset to the setup face first, so nothing of the former timer remains when there is no store
    // or no timer to show.
    m_timer.reset();
    m_face = QStringLiteral("setup");
    m_label.clear();
    m_remaining = 0;
    if (m_store) {
        const NotchCore::TimerBook& book = m_store->book();
        const NotchCore::FaceChoice choice = NotchCore::chooseFace(book.timers(), book.ringing(), m_store->steadyNow());
        if (choice.face == NotchCore::TimerFace::ringing) {
            m_face = QStringLiteral("ringing");
            m_timer = m_store->ringing();
            m_label = QString::fromStdString(NotchCore::TimerTexts::shownLabel(choice.timer->label));
        } else if (choice.face == NotchCore::TimerFace::running) {
            m_face = QStringLiteral("running");
            // The choice carries the book's own timer, but the store's methods take NotchTimer
            // copies, so the copy with the same id is looked up.
            const QString id = QString::fromStdString(choice.timer->id);
            for (const NotchTimer& t : m_store->timers())
                if (t.id.toString(QUuid::WithoutBraces) == id)
                    m_timer = t;
            m_label = QString::fromStdString(NotchCore::TimerTexts::runningLabel(choice.timer->label, choice.others));
            // Measured at the moment chooseFace() used, so face and time agree.
            m_remaining = choice.timer->remaining(m_store->steadyNow());
        }
    }
    emit changed();
}

QString TimersPageModel::timerId() const
{
    return m_timer ? m_timer->id.toString(QUuid::WithoutBraces) : QString();
}

QString TimersPageModel::remainingText() const
{
    return QString::fromStdString(NotchCore::Durations::clockText(m_remaining));
}

int TimersPageModel::remainingSeconds() const
{
    // Rounded up like the clock text: 59.2 gives 60, and 0.3 still gives 1.
    return int(std::ceil(m_remaining));
}

QString TimersPageModel::pauseSymbol() const
{
    // The argument says whether the timer runs; with no timer paused() is false, so it counts as
    // running.
    const std::string_view symbol = NotchCore::TimerTexts::pauseSymbol(!paused());
    return QString::fromLatin1(symbol.data(), qsizetype(symbol.size()));
}

QString TimersPageModel::pauseHelp() const
{
    const std::string_view help = NotchCore::TimerTexts::pauseHelp(!paused());
    return QString::fromLatin1(help.data(), qsizetype(help.size()));
}

QString TimersPageModel::restartHelp() const
{
    return m_timer ? QString::fromStdString(NotchCore::TimerTexts::restartHelp(m_timer->total)) : QString();
}

void TimersPageModel::cancel()
{
    // On the ringing face m_timer is the ringing timer, which this button must not act on.
    if (m_store && m_timer && m_face == QLatin1String("running"))
        m_store->cancel(*m_timer);
}

void TimersPageModel::togglePause()
{
    if (m_store && m_timer && m_face == QLatin1String("running"))
        m_store->togglePause(*m_timer);
}

void TimersPageModel::restart()
{
    // The QPointer turns null when the store is destroyed, and the button then does nothing.
    if (m_store)
        m_store->restart();
}

void TimersPageModel::stopRinging()
{
    if (m_store)
        m_store->stopRinging();
}

void TimersPageModel::start(int seconds)
{
    if (m_store)
        m_store->start(seconds);
}
