// Quick search with no notch to host it: the model drives its floating panel (a recorded
// stand-in here) from the hotkey, Return and dismissal.

#include "Features/Search/AnswerProviders.h"
#include "Features/Search/QuickSearch.h"
#include "NotchCore/SearchHotkey.h"
#include "Platform/KeyFile.h"

#include "FakeClock.h"
#include "FakeEventMonitor.h"
#include "FakeSecretStore.h"
#include "FakeWebClient.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

class RecordedPanel final : public FloatingSearchPanel {
public:
    bool present() override
    {
        ++presented;
        shown = hasScreen;
        return hasScreen;
    }
    void fadeOut() override
    {
        ++fades;
        shown = false;
    }
    bool isShown() const override { return shown; }

    int presented = 0;
    int fades = 0;
    bool shown = false;
    bool hasScreen = true;
};

class FloatingPanelModel : public ::testing::Test {
protected:
    void tapControlTwice()
    {
        using NotchCore::SearchHotkey;
        for (double t : {at, at + 0.2}) {
            emit monitor.modifierChanged(SearchHotkey::kLeftControl, SearchHotkey::kControlFlag, t);
            emit monitor.modifierChanged(SearchHotkey::kLeftControl, 0, t + 0.05);
        }
        at += 5;
    }

    Testing::FakeClock clock;
    Testing::FakeEventMonitor monitor;
    Testing::TempPrefs prefs;
    Testing::FakeWebClient web;
    Testing::FakeSecretStore secrets;
    QTemporaryDir keyFolder;
    Platform::KeyFile keys{secrets, keyFolder.path()};
    NoAnswerProviders answers;
    QList<QUrl> opened;
    RecordedPanel panel;
    int panelsMade = 0;
    QuickSearch search{{clock,
                        prefs.prefs,
                        monitor,
                        web,
                        {},
                        keys,
                        answers,
                        [this](const QUrl& url) {
                            opened << url;
                            return true;
                        },
                        [this](QuickSearch&) -> FloatingSearchPanel* {
                            ++panelsMade;
                            return &panel;
                        }}};
    double at = 100;
};

TEST_F(FloatingPanelModel, ShowingStartsEmptyAndReturnOpensTheBrowser)
{
    search.setQuery(QStringLiteral("old text"));
    search.showFloating();
    EXPECT_EQ(panel.presented, 1);
    EXPECT_EQ(search.query(), QString());
    EXPECT_TRUE(search.suggestions().isEmpty());
    EXPECT_EQ(search.selected(), -1);

    // The panel never answers in place: even a sum goes to the browser.
    search.setQuery(QStringLiteral("2+2"));
    search.submit();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(search.answerState(), QStringLiteral("idle"));
    EXPECT_EQ(panel.fades, 1);
    EXPECT_FALSE(panel.isShown());

    // Shown again: the same panel, the field empty again.
    search.setQuery(QStringLiteral("more"));
    search.showFloating();
    EXPECT_EQ(panelsMade, 1);
    EXPECT_EQ(search.query(), QString());
    // Return in an empty field does nothing.
    search.submit();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(panel.isShown());
}

TEST_F(FloatingPanelModel, TheHotkeyAndDismissFadeThePanel)
{
    search.start();
    QSignalSpy toggles(&search, &QuickSearch::toggleRequested);
    search.showFloating();
    // While the panel shows, two Control taps fade it rather than asking for search again.
    tapControlTwice();
    EXPECT_EQ(panel.fades, 1);
    EXPECT_EQ(toggles.size(), 0);
    // Hidden, they ask for search again.
    tapControlTwice();
    EXPECT_EQ(toggles.size(), 1);

    search.showFloating();
    search.dismiss();
    EXPECT_EQ(panel.fades, 2);
    // A hidden panel is not faded again.
    search.hide();
    search.dismiss();
    EXPECT_EQ(panel.fades, 2);

    // Without a screen the panel does not show, but the field was reset.
    panel.hasScreen = false;
    search.setQuery(QStringLiteral("text"));
    search.showFloating();
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(search.query(), QString());
}

} // namespace
