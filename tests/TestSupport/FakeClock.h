#pragma once

#include "Platform/Clock.h"

#include <map>
#include <utility>

namespace Testing {

/// A Clock whose time moves only when a test calls advance(). Jobs due within the
/// advanced span run in due order (ties in the order they were scheduled), with now()
/// set to each job's due time while it runs.
class FakeClock final : public Platform::Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0)));

    QDateTime now() const override;
    double uptime() const override { return m_elapsed; }
    Platform::TimerHandle after(double seconds, QObject* context, std::function<void()> fn) override;
    Platform::TimerHandle every(double seconds, QObject* context, std::function<void()> fn) override;

    /// Moves time forward by `seconds`, running every job that falls due.
    void advance(double seconds);
    /// Number of jobs still scheduled.
    int pending() const;

private:
    struct Job {
        std::shared_ptr<Platform::TimerHandle::State> state;
        QPointer<QObject> context;
        bool hadContext = false;
        double interval = 0;
        bool repeat = false;
        std::function<void()> fn;
    };
    Platform::TimerHandle schedule(double seconds, QObject* context, std::function<void()> fn, bool repeat);

    QDateTime m_start;
    double m_elapsed = 0;
    quint64 m_sequence = 0;
    std::multimap<std::pair<double, quint64>, Job> m_jobs;
};

} // namespace Testing
