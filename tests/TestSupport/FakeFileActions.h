#pragma once

#include "Platform/FileActions.h"

namespace Testing {

/// Records what would be opened and shown; `succeed` decides the answer.
class FakeFileActions final : public Platform::FileActions {
public:
    bool open(const QUrl& url) override
    {
        opened << url;
        return succeed;
    }
    bool reveal(const QUrl& url) override
    {
        revealed << url;
        return succeed;
    }

    bool succeed = true;
    QList<QUrl> opened;
    QList<QUrl> revealed;
};

} // namespace Testing
