#include "Features/Search/QuickSearch.h"

#include "App/Log.h"
#include "Notch/NotchManager.h"

QuickSearch& QuickSearch::shared()
{
    // Kept for the whole process and never destroyed, so nothing outlives the application object.
    static auto* instance = new QuickSearch;
    return *instance;
}

void QuickSearch::start()
{
    Log::info(QStringLiteral("QuickSearch: the double-Control hotkey is not built yet"));
}

void QuickSearch::show()
{
    NotchManager::shared().toggleSearch();
}
