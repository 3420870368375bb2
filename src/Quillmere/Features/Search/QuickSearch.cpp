#include "Features/Search/QuickSearch.h"

#include "App/Log.h"
#include "Notch/NotchManager.h"
#include "Notch/NotchState.h"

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

void QuickSearch::attach(NotchState& state)
{
    m_host = &state;
    state.setSearchHeight(112);
}

void QuickSearch::detach(NotchState& state)
{
    if (m_host == &state)
        m_host.clear();
}

void QuickSearch::showFloating()
{
    Log::info(QStringLiteral("QuickSearch: the floating search panel is not built yet"));
}
