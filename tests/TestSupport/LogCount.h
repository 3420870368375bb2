#pragma once

#include "Platform/Log.h"

#include <QCoreApplication>

namespace Testing {

/// Lines of `log`, kept so far, that contain `part`. Log lines reach the list through the
/// event loop, so pending events are handled first.
inline int logCount(const Log& log, const QString& part)
{
    QCoreApplication::processEvents();
    int n = 0;
    for (const QString& line : log.lines())
        n += line.contains(part) ? 1 : 0;
    return n;
}

} // namespace Testing
