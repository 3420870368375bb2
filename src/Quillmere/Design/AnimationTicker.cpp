/*
 * Drives running animations from one shared timer per clock. A running AnimationFrames subscribes
 * to the ticker kept under its engine's clock, and each tick calls the subscribers' functions,
 * which here emit ticked. The timer starts with the first subscription and is cancelled once
 * pruning leaves no entries.
 */
#include "Design/AnimationTicker.h"

#include "Platform/QmlInstances.h"

#include <algorithm>

AnimationTicker::AnimationTicker(Platform::Clock& clock) : QObject(&clock), m_clock(clock)
{
    setObjectName(QStringLiteral("AnimationTicker"));
}

AnimationTicker& AnimationTicker::of(Platform::Clock& clock)
{
    // The lookup goes by object name, so it must match the name set in the constructor; otherwise
    // each call would add another ticker.
    if (auto* ticker = clock.findChild<AnimationTicker*>(QStringLiteral("AnimationTicker"), Qt::FindDirectChildrenOnly))
        return *ticker;
    return *new AnimationTicker(clock);
}

Platform::TimerHandle AnimationTicker::subscribe(QObject* context, std::function<void()> fn)
{
    auto state = std::make_shared<Platform::TimerHandle::State>();
    // A handle can outlive the ticker, so the cancel closure holds a guarded pointer and then does
    // nothing.
    QPointer<AnimationTicker> self(this);
    state->cancel = [self] {
        if (self)
            self->prune();
    };
    m_entries.push_back({state, context, std::move(fn)});
    if (!m_timer.isActive())
        m_timer = m_clock.every(kFrameInterval, this, [this] { tick(); });
    return Platform::TimerHandle(state);
}

int AnimationTicker::subscriberCount() const
{
    return int(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.state->active && e.context; }));
}

void AnimationTicker::tick()
{
    // A callback may cancel or subscribe: run over a copy, skipping what was cancelled.
    const std::vector<Entry> entries = m_entries;
    // The copies share their state with m_entries, so a cancel by an earlier callback shows here
    // at once; a new subscriber waits for the next tick.
    for (const Entry& e : entries) {
        if (e.state->active && e.context)
            e.fn();
    }
    prune();
}

void AnimationTicker::prune()
{
    std::erase_if(m_entries, [](const Entry& e) {
        if (!e.context)
            e.state->active = false;
        return !e.state->active;
    });
    if (m_entries.empty())
        m_timer.cancel();
}

AnimationFrames::AnimationFrames(QObject* parent) : QObject(parent)
{
}

AnimationFrames::~AnimationFrames()
{
    m_subscription.cancel();
}

void AnimationFrames::classBegin()
{
    m_clock = Platform::QmlInstances::of<Platform::Clock>(this);
    update();
}

void AnimationFrames::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged();
    update();
}

void AnimationFrames::update()
{
    const bool wanted = m_running && m_clock;
    // Acting only on a difference keeps repeated calls from subscribing twice.
    if (wanted == m_subscription.isActive())
        return;
    if (wanted)
        m_subscription = AnimationTicker::of(*m_clock).subscribe(this, [this] { emit ticked(); });
    else
        m_subscription.cancel();
}
