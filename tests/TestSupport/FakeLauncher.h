#pragma once

#include "Platform/Launcher.h"

#include <QList>

namespace Testing {

/// Records what would be started instead of starting it; `starts` says whether it starts.
class FakeLauncher final : public Platform::Launcher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        started.append(QStringList{program} + arguments);
        return starts;
    }

    bool starts = true;
    /// Each start as the program followed by its arguments.
    QList<QStringList> started;
};

} // namespace Testing
