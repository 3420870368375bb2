#include "Notch/NotchManager.h"

#include "App/Log.h"
#include "App/Prefs.h"

NotchManager& NotchManager::shared()
{
    // Kept for the whole process and never destroyed, so nothing outlives the application object.
    static auto* instance = new NotchManager;
    return *instance;
}

void NotchManager::start()
{
    connect(&Prefs::shared(), &Prefs::notchHiddenChanged, this, &NotchManager::rebuild);
    rebuild();
}

void NotchManager::rebuild()
{
    Log::info(QStringLiteral("NotchManager: the notch surface is not built yet"));
}

void NotchManager::openActive(NotchPage page, bool sticky)
{
    Log::info(QStringLiteral("NotchManager: opening the %1 page%2 is not built yet")
                  .arg(NotchPages::toString(page), sticky ? QStringLiteral(" (sticky)") : QString()));
}

void NotchManager::toggleSearch()
{
    Log::info(QStringLiteral("NotchManager: search in the notch is not built yet"));
}
