#include "Dev/Snapshotter.h"

#include "Platform/Log.h"

void Snapshotter::states(const QUrl& dir)
{
    Log::info(QStringLiteral("Snapshotter: the state sequence is not built yet (") + Log::escaped(dir.toLocalFile())
              + QLatin1Char(')'));
}

void Snapshotter::filmstrip(const QUrl& dir, NotchPage page)
{
    Log::info(QStringLiteral("Snapshotter: the filmstrip of the %1 page is not built yet (%2)")
                  .arg(NotchPages::toString(page), Log::escaped(dir.toLocalFile())));
}

void Snapshotter::run(const QUrl& dir)
{
    Log::info(QStringLiteral("Snapshotter: the page snapshots are not built yet (") + Log::escaped(dir.toLocalFile())
              + QLatin1Char(')'));
}
