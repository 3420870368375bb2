#pragma once

#include "Platform/CaptureFolders.h"

namespace Testing {

/// A capture source the test feeds with add().
class FakeCaptureSource final : public Platform::CaptureSource {
public:
    void start() override { ++starts; }
    QString newest() const override { return newestPath; }

    void add(const QStringList& paths)
    {
        if (!paths.isEmpty())
            newestPath = paths.last();
        emit added(paths);
    }

    QString newestPath;
    int starts = 0;
};

} // namespace Testing
