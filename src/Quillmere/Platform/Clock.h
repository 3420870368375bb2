#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace Platform {

/// A cancellable delayed or repeating job made by a Clock. Copies share the job;
/// a default-constructed handle refers to nothing. Dropping a handle does not cancel.
class TimerHandle {
public:
    TimerHandle() = default;
    void cancel();
    bool isActive() const;

    struct State {
        bool active = true;
        std::function<void()> cancel;
    };
    explicit TimerHandle(std::shared_ptr<State> state) : m_state(std::move(state)) { }

private:
    std::shared_ptr<State> m_state;
};

/// The one source of time and delays under every delay, debounce and ticker, so that
/// tests can advance virtual time instead of sleeping. The Shell makes one and hands it to
/// whoever needs it; views find it through their engine. GUI thread only.
class Clock : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Wall-clock time.
    virtual QDateTime now() const = 0;
    /// now() in UTC, for stamps that are compared or measured but never shown: it skips
    /// the local time zone lookup.
    virtual QDateTime nowUtc() const { return now().toUTC(); }
    /// Seconds on a monotonic clock; only differences are meaningful.
    virtual double uptime() const = 0;

    /// Runs fn once after `seconds`, unless cancelled or `context` is gone by then.
    virtual TimerHandle after(double seconds, QObject* context, std::function<void()> fn) = 0;
    /// Runs fn every `seconds` until cancelled or `context` is gone.
    virtual TimerHandle every(double seconds, QObject* context, std::function<void()> fn) = 0;
};

/// The system clock, with QTimer for delays.
class SystemClock final : public Clock {
    Q_OBJECT

public:
    using Clock::Clock;
    QDateTime now() const override;
    QDateTime nowUtc() const override;
    double uptime() const override;
    TimerHandle after(double seconds, QObject* context, std::function<void()> fn) override;
    TimerHandle every(double seconds, QObject* context, std::function<void()> fn) override;
};

/// A restartable single-shot delay on a Clock: each start() replaces the pending run. The
/// debounce of the Qt world, written once.
class Debouncer {
public:
    Debouncer(Clock& clock, QObject* context, double seconds, std::function<void()> fn)
        : m_clock(clock), m_context(context), m_seconds(seconds), m_fn(std::move(fn))
    {
    }
    ~Debouncer() { cancel(); }
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;

    void start();
    void cancel() { m_pending.cancel(); }
    bool isPending() const { return m_pending.isActive(); }

private:
    Clock& m_clock;
    QObject* m_context;
    double m_seconds;
    std::function<void()> m_fn;
    TimerHandle m_pending;
};

} // namespace Platform
