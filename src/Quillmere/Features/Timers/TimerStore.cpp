/*
 * Runs countdown timers on a TimerBook, which holds the list and the ringing timer, and adds
 * clock, signals, sound and notifications. The ticker calls tick(), which advances the shared
 * moment, takes the finished timers from the book and sends each through finished() to ring(); a
 * second timer then repeats the sound until stopRinging(). Callers get NotchTimer copies with
 * wall-clock end dates, converted through one fixed pair of anchors. Paths that add or remove a
 * timer, or start or end ringing, reach updateTicker().
 */
#include "Features/Timers/TimerStore.h"

#include "NotchCore/Durations.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/Notifier.h"
#include "Platform/QmlInstances.h"
#include "Platform/SoundPlayer.h"

#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace {
const QString kRingSound = QStringLiteral("Glass");
} // namespace

// The two anchors are read together and stay fixed for the store's life. m_now and m_steadyNow are
// initialised from them, so the anchors must remain declared earlier in the class.
TimerStore::TimerStore(Platform::Clock& clock, Platform::SoundPlayer* sounds, Platform::Notifier* notifier,
                       QObject* parent)
    : QObject(parent), m_clock(clock), m_sounds(sounds), m_notifier(notifier), m_wallAnchor(clock.now()),
      m_steadyAnchor(clock.uptime()), m_now(m_wallAnchor), m_steadyNow(m_steadyAnchor)
{
}

TimerStore* TimerStore::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<TimerStore>(engine);
}

NotchTimer TimerStore::toNotch(const NotchCore::CountdownTimer& timer) const
{
    // With anchors of 100 s and 12:00:00, a timer ending at 160.5 s gets 12:01:00.500. Counting
    // from the fixed anchor gives the same date on each call, which the comparison in
    // togglePause() needs.
    const double fromAnchor = timer.endAt.count() - m_steadyAnchor;
    return NotchTimer{QUuid::fromString(QString::fromStdString(timer.id)), QString::fromStdString(timer.label),
                      timer.total, m_wallAnchor.addMSecs(std::llround(fromAnchor * 1000.0)), timer.pausedRemaining};
}

NotchCore::CountdownTimer TimerStore::toCountdown(const NotchTimer& timer) const
{
    // The inverse of toNotch(), to the millisecond, since QDateTime holds nothing finer. The id is
    // written without braces, as start() creates it.
    const double endAt = m_steadyAnchor + m_wallAnchor.msecsTo(timer.endDate) / 1000.0;
    return NotchCore::CountdownTimer{timer.id.toString(QUuid::WithoutBraces).toStdString(), timer.label.toStdString(),
                                     timer.total, NotchCore::SteadyTime(endAt), timer.pausedRemaining};
}

QList<NotchTimer> TimerStore::timers() const
{
    QList<NotchTimer> list;
    list.reserve(qsizetype(m_book.timers().size()));
    for (const NotchCore::CountdownTimer& t : m_book.timers())
        list.append(toNotch(t));
    return list;
}

std::optional<NotchTimer> TimerStore::ringing() const
{
    if (!m_book.ringing())
        return std::nullopt;
    return toNotch(*m_book.ringing());
}

QVariantList TimerStore::timerValues() const
{
    QVariantList list;
    list.reserve(qsizetype(m_book.timers().size()));
    for (const NotchTimer& t : timers()) {
        QVariantMap map{{QStringLiteral("endDate"), t.endDate}, {QStringLiteral("total"), t.total}};
        // A running timer has no such key, so QML reads undefined and can tell it from a paused
        // one.
        if (t.pausedRemaining)
            map.insert(QStringLiteral("pausedRemaining"), *t.pausedRemaining);
        list.append(map);
    }
    return list;
}

bool TimerStore::start(double seconds, const std::optional<QString>& label)
{
    // The book refuses NaN, infinite and absurd lengths before anything converts them.
    std::optional<std::string> name;
    if (label)
        name = label->toStdString();
    const NotchCore::SteadyTime at(m_clock.uptime());
    const auto started =
        m_book.start(at, seconds, name, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
    if (!started)
        return false;
    // A new timer is measured from this moment, so the views count from it at once.
    m_now = m_clock.now();
    // The same moment the book was given. For 300 s started at 1000, a view still measuring from a
    // tick at 999.6 would find 300.4 left and, rounding up, show 5:01.
    m_steadyNow = at;
    emit nowChanged();
    updateTicker();
    emit timersChanged();
    Log::info(QStringLiteral("Timer started: ") + Log::escaped(QString::fromStdString(started->label)));
    // Linux asks nothing; the notifier says so once.
    if (m_notifier)
        m_notifier->requestAuthorization();
    return true;
}

void TimerStore::cancel(const NotchTimer& timer)
{
    // Matched by id alone, so an outdated copy still cancels, unlike in togglePause().
    if (!m_book.cancel(timer.id.toString(QUuid::WithoutBraces).toStdString()))
        return;
    updateTicker();
    emit timersChanged();
}

void TimerStore::togglePause(const NotchTimer& timer)
{
    // Matched on the shown copy, so an outdated copy of a timer changes nothing.
    const std::vector<NotchCore::CountdownTimer>& list = m_book.timers();
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const NotchCore::CountdownTimer& t) { return toNotch(t) == timer; });
    if (it == list.end())
        return;
    // Copied, so the argument does not refer to a list element that the book changes during the
    // call.
    const NotchCore::CountdownTimer found = *it;
    if (!m_book.togglePause(NotchCore::SteadyTime(m_clock.uptime()), found))
        return;
    emit timersChanged();
}

void TimerStore::tick()
{
    m_now = m_clock.now();
    m_steadyNow = NotchCore::SteadyTime(m_clock.uptime());
    emit nowChanged();
    // The finished timers come back by value, so slots run by the signals below may change the
    // list without disturbing the loop.
    const std::vector<NotchCore::CountdownTimer> done = m_book.tick(m_steadyNow);
    if (done.empty())
        return;
    emit timersChanged();
    for (const NotchCore::CountdownTimer& t : done)
        finished(t);
}

void TimerStore::finished(const NotchCore::CountdownTimer& timer)
{
    const NotchTimer t = toNotch(timer);
    Log::info(QStringLiteral("Timer done: ") + Log::escaped(t.label));
    ring(timer);
    emit openPageRequested(NotchPage::timers);
    const QString id = t.id.toString(QUuid::WithoutBraces);
    // The timer's id doubles as the notification's, and is kept so that stopRinging() can withdraw
    // it.
    m_ringingNotificationID = id;
    if (m_notifier)
        m_notifier->post(Platform::Notification{id, QStringLiteral("Timer done"), t.label, QString(), true, {}});
}

void TimerStore::ring(const NotchTimer& timer)
{
    // Rings only: opening the page and posting the notification belong to finished().
    ring(toCountdown(timer));
}

void TimerStore::ringDemo()
{
    ring(NotchTimer{QUuid::createUuid(), QStringLiteral("Timer"), 60, m_clock.now(), std::nullopt});
}

void TimerStore::ring(const NotchCore::CountdownTimer& timer)
{
    m_book.ring(NotchCore::SteadyTime(m_clock.uptime()), timer);
    // Ends the repeats of an earlier ring, so the next repeat is timed from this one.
    m_ringTimer.cancel();
    if (m_sounds)
        m_sounds->play(kRingSound);
    m_ringTimer = m_clock.every(NotchCore::TimerRules::kRingRepeat, this, [this] { ringRepeat(); });
    // A demo ring can come with an empty list, so the ticker may have to start here.
    updateTicker();
    emit ringingChanged();
}

void TimerStore::ringRepeat()
{
    switch (m_book.ringRepeat(NotchCore::SteadyTime(m_clock.uptime()))) {
    case NotchCore::TimerBook::RingStep::playAgain:
        if (m_sounds)
            m_sounds->play(kRingSound);
        break;
    case NotchCore::TimerBook::RingStep::stopped:
    case NotchCore::TimerBook::RingStep::idle:
        // Whether the book has just ended the ringing or had none, the repeats stop and the
        // notification goes.
        stopRinging();
        break;
    }
}

void TimerStore::stopRinging()
{
    m_ringTimer.cancel();
    m_ringTimer = {};
    // The cleanup runs either way, but only a timer that did ring leads to ringingChanged().
    const bool rang = m_book.stopRinging();
    if (m_ringingNotificationID) {
        if (m_notifier)
            m_notifier->remove(*m_ringingNotificationID);
        m_ringingNotificationID.reset();
    }
    updateTicker();
    if (rang)
        emit ringingChanged();
}

void TimerStore::restart()
{
    // Copied first, because stopRinging() clears the ringing timer whose length and label are
    // needed below.
    const std::optional<NotchTimer> rang = ringing();
    if (!rang)
        return;
    stopRinging();
    start(rang->total, rang->label);
    Log::info(QStringLiteral("Timer restarted: ") + Log::escaped(rang->label));
}

void TimerStore::updateTicker()
{
    // Ticks only while something counts or rings, so an idle application never wakes for it.
    const bool wanted = !m_book.timers().empty() || m_book.ringing().has_value();
    // An active ticker is left alone, so adding a timer does not shift its beat. Paused timers are
    // in the list too and keep it running.
    if (wanted && !m_ticker.isActive())
        m_ticker = m_clock.every(NotchCore::TimerRules::kTickInterval, this, [this] { tick(); });
    else if (!wanted)
        m_ticker.cancel();
}

bool TimerStore::handle(const QUrl& url)
{
    if (url.host() != QLatin1String("timer"))
        return false;
    std::vector<std::pair<std::string, std::string>> query;
    // Fully decoded, so a label sent as Green%20tea is read as "Green tea".
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        query.emplace_back(name.toStdString(), value.toStdString());
    const NotchCore::TimerRules::TimerCommand command = NotchCore::TimerRules::readTimerCommand(query);
    std::optional<QString> label;
    if (command.label)
        label = QString::fromStdString(*command.label);
    // A command without parameters may simply open the page, so its failed start is not logged;
    // nor is one whose query names no length.
    if (!start(command.seconds, label) && !query.empty()) {
        const bool lengthGiven = std::any_of(query.begin(), query.end(), [](const auto& item) {
            return item.first == "hours" || item.first == "minutes" || item.first == "seconds"
                || item.first == "duration";
        });
        if (lengthGiven)
            Log::info(QStringLiteral("Cannot start the timer because its length is not a number of seconds "
                                     "above 0 and at most %1")
                          .arg(NotchCore::TimerRules::kLongestTimer, 0, 'g', 12));
    }
    // The page opens whether or not a timer started, and the URL counts as handled because its
    // host matched.
    emit openPageRequested(NotchPage::timers);
    return true;
}

QString TimerStore::format(double seconds)
{
    return QString::fromStdString(NotchCore::Durations::clockText(seconds));
}

double TimerStore::parse(const QString& text)
{
    return NotchCore::Durations::parse(text.toStdString());
}
