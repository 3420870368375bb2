// Prints the log line of the message "ready" logged at the time of day given as the first
// argument (HH:mm:ss), in the locale the environment chooses. LogTest runs it under several
// locales: a process reads its system locale from the environment once.
#include "App/Log.h"
#include "Platform/Clock.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
class FixedClock final : public Platform::Clock {
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) { setInstance(this); }
    ~FixedClock() override { setInstance(nullptr); }
    QDateTime now() const override { return m_at; }
    double uptime() const override { return 0; }
    Platform::TimerHandle after(double, QObject*, std::function<void()>) override { return {}; }
    Platform::TimerHandle every(double, QObject*, std::function<void()>) override { return {}; }

private:
    QDateTime m_at;
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QTime time = QTime::fromString(QCoreApplication::arguments().value(1), QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        return 2;
    FixedClock clock(QDateTime(QDate(2026, 3, 2), time));
    std::fputs(Log::stamp(QStringLiteral("ready")).toUtf8().constData(), stdout);
    return 0;
}
