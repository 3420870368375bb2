#pragma once

#include "FakeSecretStore.h"
#include "FakeWebClient.h"
#include "Features/Search/AnswerProviders.h"
#include "Features/Search/QuickSearch.h"
#include "Platform/KeyFile.h"

#include <QTemporaryDir>

namespace Testing {

/// A quick search for views that only need one to exist: keys in a fake keyring, a web
/// client that never answers, no answer providers.
struct OfflineQuickSearch {
    OfflineQuickSearch(Platform::Clock& clock, const Prefs& prefs, Platform::EventMonitor& monitor)
        : search({clock, prefs, monitor, web, {}, keys, answers, {}})
    {
    }

    Testing::FakeWebClient web;
    Testing::FakeSecretStore secrets;
    QTemporaryDir keyFolder;
    Platform::KeyFile keys{secrets, keyFolder.path()};
    NoAnswerProviders answers;
    QuickSearch search;
};

} // namespace Testing
