#pragma once

#include "NotchCore/AnswerChain.h"
#include "NotchCore/QueryPipeline.h"
#include "NotchCore/SearchHotkey.h"
#include "NotchCore/SearchState.h"
#include "NotchCore/SearchSuggestions.h"
#include "Platform/Clock.h"
#include "Platform/WebClient.h"
#include "Platform/WebServices.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AnswerProviders;
class Prefs;

namespace Platform {
class EventMonitor;
class KeyFile;
} // namespace Platform

/// The floating search panel as the model drives it (SearchPanel; a fake in tests).
class FloatingSearchPanel {
public:
    virtual ~FloatingSearchPanel() = default;
    /// Shows the panel on the screen under the pointer and gives it the keyboard; false when
    /// there is no screen to show it on.
    virtual bool present() = 0;
    /// Fades the panel out and hands the keyboard back.
    virtual void fadeOut() = 0;
    /// Shown and not fading out.
    virtual bool isShown() const = 0;
};

/// The quick-search model: the double-Control hotkey, the query and its suggestions, the
/// answer and its state, the translation box, the API-key flags and the height of the notch
/// that hosts the search. The rules live in NotchCore (QueryPipeline, AnswerChain,
/// SuggestionSchedule, TranslationBox, SearchSizes); this runs what they ask for: timers,
/// requests, the answer providers, the browser. A newer query makes every late result of an
/// older one land nowhere. GUI thread only.
class QuickSearch final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY changed)
    Q_PROPERTY(int selected READ selected NOTIFY changed)
    /// "idle", "needsKey", "loading", "streaming", "done" or "failed".
    Q_PROPERTY(QString answerState READ answerState NOTIFY changed)
    /// The sentence shown when the answer failed.
    Q_PROPERTY(QString answerMessage READ answerMessage NOTIFY changed)
    /// "ai", "web", "wikipedia", "dictionary", "calc", "conversion" or "translation".
    Q_PROPERTY(QString answerKind READ answerKind NOTIFY changed)
    Q_PROPERTY(QString answer READ answer NOTIFY changed)
    Q_PROPERTY(QString answeredQuery READ answeredQuery NOTIFY changed)
    /// [{title, url}]
    Q_PROPERTY(QVariantList sources READ sources NOTIFY changed)
    /// {input, output, detail}; empty without a conversion.
    Q_PROPERTY(QVariantMap conversion READ conversion NOTIFY changed)
    Q_PROPERTY(QString trInput READ trInput WRITE setTrInput NOTIFY changed)
    Q_PROPERTY(QString trOutput READ trOutput NOTIFY changed)
    Q_PROPERTY(QString trSource READ trSource NOTIFY changed)
    Q_PROPERTY(QString trTarget READ trTarget NOTIFY changed)
    Q_PROPERTY(bool trBusy READ trBusy NOTIFY changed)
    Q_PROPERTY(bool hasGeminiKey READ hasGeminiKey NOTIFY changed)
    Q_PROPERTY(bool hasTavilyKey READ hasTavilyKey NOTIFY changed)
    /// Why the last key could not be stored; empty when it was.
    Q_PROPERTY(QString keyMessage READ keyMessage NOTIFY changed)

public:
    /// Height of the search view when a notch takes the search in.
    static constexpr double kStartHeight = NotchCore::SearchSizes::kFieldHeight;

    /// What the model reads and drives. The Shell hands over its own; a test builds one with
    /// fakes.
    struct Collaborators {
        Platform::Clock& clock;
        const Prefs& prefs;
        Platform::EventMonitor& monitor;
        Platform::WebClient& web;
        Platform::WebServices services;
        Platform::KeyFile& keys;
        AnswerProviders& providers;
        /// Hands an http or https address to the default browser.
        std::function<bool(const QUrl&)> openUrl;
        /// Makes the floating panel on its first showing (its maker keeps it, and keeps it
        /// alive while the model lives); without it there is none.
        std::function<FloatingSearchPanel*(QuickSearch&)> makePanel = {};
    };

    explicit QuickSearch(const Collaborators& collaborators, QObject* parent = nullptr);
    ~QuickSearch() override;

    static QuickSearch* create(QQmlEngine* engine, QJSEngine*);

    /// Starts watching the Control keys of the session. Called once at launch.
    void start();
    /// Opens quick search, unless the hosting notch already shows it open.
    Q_INVOKABLE void show();
    /// Makes `host` (the state of the notch that shows the search) the host and resets the
    /// search; the notch starts its search view at kStartHeight.
    void attach(QObject* host);
    /// Drops `host` as the host when it is the current one, and stops the answer and the
    /// suggestions.
    void detach(QObject* host);
    /// Shows the floating search panel, used when no notch is shown, with an empty field.
    void showFloating();
    /// Fades the floating panel out when it is shown.
    Q_INVOKABLE void hide();
    /// The floating panel, once made.
    FloatingSearchPanel* panel() const { return m_panel; }
    /// Closes whichever surface shows the search.
    Q_INVOKABLE void dismiss();
    /// The notch hosting the search, if any.
    QObject* host() const { return m_host; }

    /// Reads whether the two keys are stored, on the first call (the flags are false until
    /// then): when a notch or the floating panel first shows the search, or a view that shows
    /// the flags is made. Nothing at rest shows them, so the keyring is not loaded before.
    Q_INVOKABLE void readKeys();
    /// Store the AI-answer key and the web-answer key (trimmed; an empty one removes it).
    Q_INVOKABLE void setKey(const QString& value);
    Q_INVOKABLE void setTavilyKey(const QString& value);
    /// Shows quick search and asks `text` as if typed, a moment later.
    Q_INVOKABLE void tryQuery(const QString& text);
    /// A finished AI-style answer, for screenshots.
    Q_INVOKABLE void demoAnswer();
    /// Publishes `state` as it stands (a running answer stops), for demos and pictures of
    /// the search views.
    void present(const NotchCore::SearchState& state);

    /// Return in the field: answers in place, or opens the destination in the browser.
    Q_INVOKABLE void submit();
    /// A click on suggestion row `index`: highlights it, then submits.
    Q_INVOKABLE void pick(int index);
    /// Moves the highlighted suggestion by `step`.
    Q_INVOKABLE void move(int step);
    /// Opens `text`'s destination (the highlighted suggestion or the query when empty) in
    /// the browser and dismisses the search.
    Q_INVOKABLE void openInBrowser(const QString& text = {});
    /// Hands an http or https `url` to the browser (anything else is not opened), then
    /// closes the search either way.
    Q_INVOKABLE void openAddress(const QUrl& url);
    /// Where `text` would be opened; empty for a blank text.
    Q_INVOKABLE QUrl destination(const QString& text) const;
    /// The translation box's swap button.
    Q_INVOKABLE void swapLanguages();
    /// The answer card measured its content's height.
    Q_INVOKABLE void reportContentHeight(double height);
    /// The key prompt asked for by the answer card.
    Q_INVOKABLE void askForKey();

    QString query() const { return QString::fromStdString(m_state.query); }
    void setQuery(const QString& text);
    QStringList suggestions() const;
    int selected() const { return m_state.selected; }
    QString answerState() const;
    QString answerMessage() const { return QString::fromStdString(m_state.answerState.message); }
    QString answerKind() const;
    QString answer() const { return QString::fromStdString(m_state.answer); }
    QString answeredQuery() const { return QString::fromStdString(m_state.answeredQuery); }
    QVariantList sources() const;
    QVariantMap conversion() const;
    QString trInput() const { return QString::fromStdString(m_state.trInput); }
    void setTrInput(const QString& text);
    QString trOutput() const { return QString::fromStdString(m_state.trOutput); }
    QString trSource() const { return QString::fromStdString(m_state.trSource); }
    QString trTarget() const { return QString::fromStdString(m_state.trTarget); }
    bool trBusy() const { return m_state.trBusy; }
    bool hasGeminiKey() const { return m_state.hasGeminiKey; }
    bool hasTavilyKey() const { return m_state.hasTavilyKey; }
    QString keyMessage() const { return m_keyMessage; }

    /// The running AI answer writes into the published answer through this; `resize` when
    /// the edit may change the search height.
    void editAnswer(const std::function<void(NotchCore::SearchState&)>& edit, bool resize);

    /// Everything the model publishes, for tests and tools.
    const NotchCore::SearchState& state() const { return m_state; }
    /// Whether an answer chain is running or waits for the first key reads.
    bool isAnswering() const { return m_chain != nullptr || m_chainWaiting.has_value(); }

signals:
    /// Any published value changed.
    void changed();
    /// The hotkey, the menu or a command wants search shown or closed.
    void toggleRequested();
    /// The search is done with: close the notch whose state is `host`.
    void closeRequested(QObject* host);

private:
    void modifierChanged(int key, quint32 flags, double seconds);
    void ask(const std::string& trimmedQuery);
    void step(const std::shared_ptr<NotchCore::AnswerChain>& chain);
    void applied(const std::shared_ptr<NotchCore::AnswerChain>& chain, const std::vector<std::string>& logLines);
    void cancelAnswer();
    void startChain(const std::string& trimmedQuery);
    void cancelSuggestions();
    void scheduleSuggest();
    void fetchSuggestions();
    void translateBox();
    void storeKey(const QString& name, const QString& value);
    void readKey(const QString& name);
    void keyChanged();
    void resize();
    bool panelVisible() const { return m_panel && m_panel->isShown(); }
    QUrl urlOf(const NotchCore::QueryPipeline::Destination& destination) const;
    void open(const std::optional<NotchCore::QueryPipeline::Destination>& destination);

    Collaborators m_parts;
    NotchCore::SearchState m_state;
    NotchCore::SearchHotkey m_hotkey;
    NotchCore::SuggestionSchedule m_suggest;
    NotchCore::TranslationBox m_box;
    std::shared_ptr<NotchCore::AnswerChain> m_chain;
    /// The question asked while the first key reads ran: its chain starts once both answered,
    /// so that it knows which answers the keys allow.
    std::optional<std::string> m_chainWaiting;
    bool m_keysAsked = false;
    int m_keyReadsLeft = 0;
    /// The context of the running chain's requests; gone with the chain.
    QPointer<QObject> m_chainContext;
    Platform::TimerHandle m_suggestTimer;
    Platform::WebHandle m_suggestRequest;
    Platform::TimerHandle m_boxTimer;
    Platform::TimerHandle m_tryTimer;
    QPointer<QObject> m_host;
    FloatingSearchPanel* m_panel = nullptr;
    QString m_keyMessage;
    bool m_started = false;
};
