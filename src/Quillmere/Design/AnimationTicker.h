#pragma once

#include "Platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

/// One timeline for every running glyph of a clock's views (the agent glow, the shimmer), so
/// that they change in the same frame instead of each waking the window on a timer of its
/// own; it runs only while something is subscribed.
class AnimationTicker : public QObject {
    Q_OBJECT

public:
    static constexpr double kFrameInterval = 1.0 / 30.0;

    /// The ticker of this clock: made on first use, owned by the clock.
    static AnimationTicker& of(Platform::Clock& clock);

    /// Runs fn on every frame until the handle is cancelled or `context` is gone.
    Platform::TimerHandle subscribe(QObject* context, std::function<void()> fn);
    int subscriberCount() const;
    bool isTicking() const { return m_timer.isActive(); }

private:
    explicit AnimationTicker(Platform::Clock& clock);
    void tick();
    void prune();

    struct Entry {
        std::shared_ptr<Platform::TimerHandle::State> state;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    Platform::Clock& m_clock;
    std::vector<Entry> m_entries;
    Platform::TimerHandle m_timer;
};

/// A view's place on the animation ticker of its engine's clock: `ticked` fires once a frame
/// while `running`, in the same frame as every other running glyph.
class AnimationFrames : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)

public:
    explicit AnimationFrames(QObject* parent = nullptr);
    ~AnimationFrames() override;

    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    /// Whether it is subscribed now (running, and a clock was found).
    bool isTicking() const { return m_subscription.isActive(); }

    void classBegin() override;
    void componentComplete() override { }

signals:
    void runningChanged();
    void ticked();

private:
    void update();

    QPointer<Platform::Clock> m_clock;
    bool m_running = false;
    Platform::TimerHandle m_subscription;
};
