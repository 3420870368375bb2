#pragma once

#include "App/NotchPage.h"

#include <QObject>

/// The owner of every notch surface.
class NotchManager final : public QObject {
    Q_OBJECT

public:
    static NotchManager& shared();

    /// Builds the notches and follows the screens and display preferences. Called once at launch.
    void start();
    /// Replaces every notch; shows none while Prefs::notchHidden is on.
    void rebuild();
    /// Opens the active notch on `page`; nothing when no notch shows.
    void openActive(NotchPage page, bool sticky);
    /// Shows or closes search in the active notch, or the floating panel when no notch shows.
    void toggleSearch();

private:
    NotchManager() = default;
};
