#pragma once

#include "Platform/SettingsApp.h"

#include <QList>

namespace Testing {

/// A settings application that records the pages asked for; `installed` says whether there
/// is one.
class FakeSettingsApp final : public Platform::SettingsApp {
public:
    bool available() const override { return installed; }
    bool open(Panel panel = Panel::Main) override
    {
        if (!installed)
            return false;
        opened.append(panel);
        return true;
    }

    bool installed = true;
    QList<Panel> opened;
};

} // namespace Testing
