/*
 * Runs callbacks in virtual time from a map ordered by due time, then by sequence number. after()
 * and every() queue through schedule(); advance() repeatedly takes out the earliest due job, moves
 * m_elapsed to its time and calls it. The handle and the queued job share one state, whose active
 * flag must be set for the job to run.
 */
#include "FakeClock.h"

#include <algorithm>

namespace Testing {

FakeClock::FakeClock(QDateTime start) : m_start(std::move(start))
{
}

QDateTime FakeClock::now() const
{
    // Rounds to the nearest millisecond: 0.0006 s gives 0.6 + 0.5, cut to 1.
    return m_start.addMSecs(static_cast<qint64>(m_elapsed * 1000.0 + 0.5));
}

Platform::TimerHandle FakeClock::after(double seconds, QObject* context, std::function<void()> fn)
{
    return schedule(seconds, context, std::move(fn), false);
}

Platform::TimerHandle FakeClock::every(double seconds, QObject* context, std::function<void()> fn)
{
    // With an interval of 0, a repeating job would requeue at the same instant and advance() would
    // never end.
    return schedule(std::max(seconds, 0.001), context, std::move(fn), true);
}

Platform::TimerHandle FakeClock::schedule(double seconds, QObject* context, std::function<void()> fn, bool repeat)
{
    auto state = std::make_shared<Platform::TimerHandle::State>();
    Job job{state, QPointer<QObject>(context), context != nullptr, std::max(seconds, 0.0), repeat, std::move(fn)};
    m_jobs.emplace(std::make_pair(m_elapsed + job.interval, m_sequence++), std::move(job));
    return Platform::TimerHandle(state);
}

void FakeClock::advance(double seconds)
{
    const double target = m_elapsed + std::max(seconds, 0.0);
    // A tolerance keeps sums such as 0.1 + 0.2 from missing a job due at 0.3.
    constexpr double kEpsilon = 1e-9;
    while (!m_jobs.empty() && m_jobs.begin()->first.first <= target + kEpsilon) {
        auto node = m_jobs.extract(m_jobs.begin());
        Job job = std::move(node.mapped());
        m_elapsed = std::max(m_elapsed, node.key().first);
        if (!job.state->active || (job.hadContext && !job.context)) {
            job.state->active = false;
            continue;
        }
        // Requeued before fn runs, sharing its state, so every(1) under advance(3) runs at 1, 2
        // and 3.
        if (job.repeat) {
            Job again = job;
            m_jobs.emplace(std::make_pair(m_elapsed + job.interval, m_sequence++), std::move(again));
        } else {
            job.state->active = false;
        }
        job.fn();
    }
    m_elapsed = target;
}

int FakeClock::pending() const
{
    return static_cast<int>(std::count_if(m_jobs.begin(), m_jobs.end(), [](const auto& entry) {
        return entry.second.state->active && (!entry.second.hadContext || entry.second.context);
    }));
}

} // namespace Testing
