#pragma once

// A quick search with its views' collaborators over fakes, for the view tests of the
// search surfaces: keys in a fake keyring, no answer providers, the browser recorded,
// speech and recordings recorded.

#include "Features/Search/AnswerProviders.h"
#include "Features/Search/Pronouncer.h"
#include "Features/Search/QuickSearch.h"
#include "Platform/KeyFile.h"
#include "Platform/ReduceMotion.h"

#include "FakeClock.h"
#include "FakeEventMonitor.h"
#include "FakeSecretStore.h"
#include "FakeSpeech.h"
#include "FakeWebClient.h"
#include "ViewHarness.h"

#include <QList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace Testing {

/// A Reduce Motion setting fixed on or off, whatever the desktop says; provide it before load().
inline std::unique_ptr<Platform::ReduceMotion> fixedReduceMotion(bool on)
{
    qputenv("QUILLMERE_REDUCE_MOTION", on ? "1" : "0");
    auto made = std::make_unique<Platform::ReduceMotion>(QDBusConnection(QString()));
    qunsetenv("QUILLMERE_REDUCE_MOTION");
    return made;
}

struct SearchViews {
    explicit SearchViews(ViewHarness& view) : view(view)
    {
        view.provide<Platform::Clock>(clock);
        view.provide(search);
        view.provide(pronouncer);
        search.attach(&host);
        QObject::connect(&search, &QuickSearch::closeRequested, &search, [this](QObject*) { ++closes; });
    }

    /// Publishes `state` with the answer belonging to `query`.
    void show(NotchCore::SearchState state) { search.present(state); }

    double hostHeight() const { return host.property("searchHeight").toDouble(); }

    ViewHarness& view;
    FakeClock clock;
    FakeEventMonitor monitor;
    FakeWebClient web;
    FakeSecretStore secrets;
    QTemporaryDir keyFolder;
    Platform::KeyFile keys{secrets, keyFolder.path()};
    NoAnswerProviders answers;
    QList<QUrl> opened;
    QuickSearch search{{clock, view.prefs(), monitor, web, {}, keys, answers, [this](const QUrl& url) {
                            opened << url;
                            return true;
                        }}};
    FakeSpeechOutput speech;
    FakeRecordingPlayer recordings;
    Pronouncer pronouncer{{[this]() -> Platform::SpeechOutput& { return speech; },
                           [this]() -> Platform::RecordingPlayer& { return recordings; }}};
    // Stands in for the notch hosting the search: the model writes its height here.
    QObject host;
    int closes = 0;
};

} // namespace Testing
