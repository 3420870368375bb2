#include "Features/Search/QuickSearch.h"

#include "App/Log.h"
#include "Notch/NotchManager.h"

QuickSearch& QuickSearch::shared()
{
    static QuickSearch instance;
    return instance;
}

void QuickSearch::start()
{
    Log::info(QStringLiteral("QuickSearch: the double-Control hotkey is not built yet"));
}

void QuickSearch::show()
{
    NotchManager::shared().toggleSearch();
}
