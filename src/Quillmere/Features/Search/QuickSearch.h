#pragma once

#include <QObject>
#include <QPointer>

class NotchState;

/// The quick-search model: the double-Control hotkey, the query and its answers.
class QuickSearch final : public QObject {
    Q_OBJECT

public:
    static QuickSearch& shared();

    /// Installs the double-Control key monitors. Called once at launch.
    void start();
    /// Opens quick search in the active notch, or the floating panel when no notch shows.
    void show();
    /// Makes `state` the notch that hosts the search; its search height starts at 112.
    void attach(NotchState& state);
    /// Drops `state` as the host when it is the current one.
    void detach(NotchState& state);
    /// Shows the floating search panel, used when no notch is shown.
    void showFloating();
    /// The notch hosting the search, if any.
    NotchState* host() const { return m_host; }

private:
    QuickSearch() = default;

    QPointer<NotchState> m_host;
};
