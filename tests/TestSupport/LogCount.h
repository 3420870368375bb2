#pragma once

#include "App/Log.h"

#include <QCoreApplication>

namespace Testing {

/// Lines of the log, kept so far, that contain `part`. Log lines reach the list through the
/// event loop, so pending events are handled first.
inline int logCount(const QString& part)
{
    QCoreApplication::processEvents();
    int n = 0;
    for (const QString& line : Log::shared().lines())
        n += line.contains(part) ? 1 : 0;
    return n;
}

} // namespace Testing
