#pragma once

#include <QObject>

/// The quick-search model: the double-Control hotkey, the query and its answers.
class QuickSearch final : public QObject {
    Q_OBJECT

public:
    static QuickSearch& shared();

    /// Installs the double-Control key monitors. Called once at launch.
    void start();
    /// Opens quick search in the active notch, or the floating panel when no notch shows.
    void show();

private:
    QuickSearch() = default;
};
