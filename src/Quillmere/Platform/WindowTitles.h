#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace Platform {

/// One top-level window of another program, as the window manager lists it.
struct TopWindow {
    quint32 id = 0;
    qint64 pid = 0;     ///< the process that made it; 0 when nobody can say
    QString title;      ///< what its title bar shows
    QString instance;   ///< the first part of its class hint (often the program name)
    QString className;  ///< the second part (the application's class, "Firefox", "vlc")
    bool active = false; ///< it has the keyboard focus

    bool operator==(const TopWindow&) const = default;
};

/// The titles of the session's top-level windows. Any thread: each call reads afresh.
class WindowTitles {
public:
    virtual ~WindowTitles() = default;

    /// Every managed top-level window, the topmost first.
    virtual QList<TopWindow> windows() const = 0;

    /// The title a program's main window shows: its active window, else its topmost one,
    /// taking only windows with a title. `pids` are the program's processes.
    static std::optional<QString> mainTitle(const QList<TopWindow>& windows, const QSet<qint64>& pids);
};

} // namespace Platform
