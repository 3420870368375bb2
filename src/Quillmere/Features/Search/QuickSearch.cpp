#include "Features/Search/QuickSearch.h"

#include "Platform/Log.h"

void QuickSearch::start()
{
    Log::info(QStringLiteral("QuickSearch: the double-Control hotkey is not built yet"));
}

void QuickSearch::show()
{
    emit toggleRequested();
}

void QuickSearch::attach(QObject* host)
{
    m_host = host;
}

void QuickSearch::detach(QObject* host)
{
    if (m_host == host)
        m_host.clear();
}

void QuickSearch::showFloating()
{
    Log::info(QStringLiteral("QuickSearch: the floating search panel is not built yet"));
}
