#pragma once

#include "Platform/WindowManager.h"

#include <QList>

#include <algorithm>

namespace Testing {

/// A window manager whose trust a test sets, with a desk of windows the test lays out
/// (frames, titles, processes, states) and records of every move, activation and
/// minimising asked of it. Installs itself as Platform::WindowManager::instance() for its
/// lifetime.
class FakeWindowManager final : public Platform::WindowManager {
public:
    explicit FakeWindowManager(bool trusted = true) : m_trusted(trusted) { setInstance(this); }
    ~FakeWindowManager() override { setInstance(nullptr); }

    bool isTrusted() const override { return m_trusted; }
    void setTrusted(bool trusted) { m_trusted = trusted; }

    /// One request the fake received.
    struct Move {
        Platform::WindowId id = 0;
        QRect frame;
        friend bool operator==(const Move&, const Move&) = default;
    };

    /// The process whose windows count as this program's own.
    qint64 ownPid = 4242;
    /// When set, moves are recorded but the windows stay where they are, as a window
    /// manager that ignores the request would leave them.
    bool ignoresMoves = false;

    QList<Move> moves;
    QList<Platform::WindowId> activations;
    QList<Platform::WindowId> minimizations;

    /// A normal window, shown, of the given process.
    static Platform::ManagedWindow shown(Platform::WindowId id, qint64 pid, const QString& title, QRect frame)
    {
        Platform::ManagedWindow w;
        w.id = id;
        w.pid = pid;
        w.title = title;
        w.frame = frame;
        w.viewable = true;
        return w;
    }

    /// Puts a window, as given, on top of the others (replacing one of the same id); a
    /// window of `ownPid` is ours.
    void add(Platform::ManagedWindow window)
    {
        window.ours = window.ours || window.pid == ownPid;
        remove(window.id);
        m_windows.prepend(window);
    }
    void remove(Platform::WindowId id)
    {
        m_windows.removeIf([id](const Platform::ManagedWindow& w) { return w.id == id; });
    }
    void setWorkArea(std::optional<QRect> area) { m_workArea = area; }

    QList<Platform::ManagedWindow> windows() const override { return m_trusted ? m_windows : QList<Platform::ManagedWindow>(); }
    std::optional<Platform::ManagedWindow> window(Platform::WindowId id) const override
    {
        const Platform::ManagedWindow* w = find(id);
        return w ? std::optional(*w) : std::nullopt;
    }
    std::optional<Platform::ManagedWindow> windowAt(QPoint global) const override
    {
        for (const Platform::ManagedWindow& w : windows()) {
            if (!w.viewable || !w.frame.contains(global))
                continue;
            if (w.ours || w.type == Platform::WindowType::Dock || w.type == Platform::WindowType::Desktop)
                return std::nullopt;
            return w;
        }
        return std::nullopt;
    }
    std::optional<QRect> frame(Platform::WindowId id) const override
    {
        const Platform::ManagedWindow* w = find(id);
        return w ? std::optional(w->frame) : std::nullopt;
    }
    std::optional<QRect> workArea() const override { return m_workArea; }

    bool setFrame(Platform::WindowId id, const QRect& frame) override
    {
        Platform::ManagedWindow* w = find(id);
        if (!w || frame.isEmpty())
            return false;
        moves.append({id, frame});
        if (!ignoresMoves) {
            w->frame = frame;
            w->maximized = w->fullscreen = false;
        }
        return true;
    }
    bool activate(Platform::WindowId id) override
    {
        Platform::ManagedWindow* w = find(id);
        if (!w)
            return false;
        activations.append(id);
        Platform::ManagedWindow raised = *w;
        raised.minimized = false;
        raised.viewable = true;
        add(raised);
        return true;
    }
    bool minimize(Platform::WindowId id) override
    {
        Platform::ManagedWindow* w = find(id);
        if (!w)
            return false;
        minimizations.append(id);
        w->minimized = true;
        w->viewable = false;
        return true;
    }

private:
    Platform::ManagedWindow* find(Platform::WindowId id)
    {
        if (!m_trusted)
            return nullptr;
        auto it = std::find_if(m_windows.begin(), m_windows.end(), [id](const auto& w) { return w.id == id; });
        return it == m_windows.end() ? nullptr : &*it;
    }
    const Platform::ManagedWindow* find(Platform::WindowId id) const
    {
        return const_cast<FakeWindowManager*>(this)->find(id);
    }

    bool m_trusted;
    QList<Platform::ManagedWindow> m_windows;
    std::optional<QRect> m_workArea;
};

} // namespace Testing
