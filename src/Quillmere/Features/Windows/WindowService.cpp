#include "Features/Windows/WindowService.h"

#include "Platform/Clock.h"
#include "Platform/QmlInstances.h"
#include "Platform/WindowManager.h"

#include <memory>

WindowService::WindowService(Platform::WindowManager& windowManager, Platform::Clock& clock, QObject* parent)
    : QObject(parent), m_windowManager(windowManager), m_clock(clock), m_trusted(windowManager.isTrusted())
{
}

void WindowService::refreshTrust()
{
    const bool trusted = m_windowManager.isTrusted();
    if (trusted == m_trusted)
        return;
    m_trusted = trusted;
    emit trustedChanged();
}

WindowService* WindowService::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<WindowService>(engine);
}

std::optional<Platform::ManagedWindow> WindowService::windowAt(QPoint global) const
{
    return m_windowManager.windowAt(global);
}

std::optional<QRect> WindowService::frame(Platform::WindowId id) const
{
    return m_windowManager.frame(id);
}

QRect WindowService::visibleFrame(const QRect& screenFrame) const
{
    return m_windowManager.visibleFrame(screenFrame);
}

void WindowService::moveAndRaise(Platform::WindowId id, const QRect& frame, std::function<void(bool moved)> done)
{
    if (!m_windowManager.setFrame(id, frame)) {
        done(false);
        return;
    }
    m_windowManager.activate(id);
    // The window manager answers in its own time: the frame is read until it shows the move.
    if (m_windowManager.hasFrame(id, frame)) {
        done(true);
        return;
    }
    struct Wait {
        Platform::TimerHandle poll;
        double deadline = 0;
    };
    auto wait = std::make_shared<Wait>();
    wait->deadline = m_clock.uptime() + kMoveTimeout;
    wait->poll = m_clock.every(kMovePoll, this, [this, id, frame, wait, done = std::move(done)] {
        const bool moved = m_windowManager.hasFrame(id, frame);
        if (!moved && m_clock.uptime() < wait->deadline - 1e-9)
            return;
        wait->poll.cancel();
        done(moved);
    });
}
