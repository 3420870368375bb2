/*
 * Takes a question from keystroke to shown answer. setQuery feeds the suggestion schedule, and
 * submit either opens an address or calls ask. When ask needs outside sources, it starts an
 * AnswerChain: step sends the request the chain names next, the reply is written into m_state, and
 * applied publishes it and calls step again until the chain is finished. m_state holds what the
 * views read, and `changed` tells them to read it again. Late replies are dropped by generation
 * number for suggestions and the translation box, and by deleting the context object for a chain.
 * A chain takes the key flags when it is built, so the first key reads must have answered before
 * it starts.
 */
#include "Features/Search/QuickSearch.h"

#include "Base/Prefs.h"
#include "Features/Search/AnswerProviders.h"
#include "NotchCore/SearchViews.h"
#include "Platform/EventMonitor.h"
#include "Platform/KeyFile.h"
#include "Platform/Log.h"
#include "Platform/QmlInstances.h"

#include <utility>

using namespace NotchCore;

namespace {

using Seconds = DoubleTapDetector::Seconds;

// NotchCore keeps text in std::string, which fromStdString reads as UTF-8; toStdString writes
// UTF-8 on the way back, so valid text survives the round trip.
QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

Platform::QueryItems itemsOf(const std::vector<std::pair<std::string, std::string>>& items)
{
    Platform::QueryItems out;
    for (const auto& [name, value] : items)
        out.append({qs(name), qs(value)});
    return out;
}

} // namespace

// The collaborators are copied, but most members are references, so the objects behind them must
// outlive the model. Nothing is watched or read until start(), or until a surface attaches.
QuickSearch::QuickSearch(const Collaborators& collaborators, QObject* parent) : QObject(parent), m_parts(collaborators)
{
}

QuickSearch::~QuickSearch()
{
    // Chain callbacks capture `this` and write to m_state. The context is a child object, so left
    // alone it would go only in QObject's destructor, after m_state is already destroyed.
    cancelAnswer();
    cancelSuggestions();
}

QuickSearch* QuickSearch::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<QuickSearch>(engine);
}

void QuickSearch::start()
{
    // Connecting twice would deliver each key event twice, and one tap would reach the detector as
    // two.
    if (m_started)
        return;
    m_started = true;
    // Keys are only watched, never grabbed: the desktop still gets every Control press.
    connect(&m_parts.monitor, &Platform::EventMonitor::modifierChanged, this, &QuickSearch::modifierChanged);
    connect(&m_parts.monitor, &Platform::EventMonitor::otherKeyPressed, this, [this] { m_hotkey.otherKeyPressed(); });
    if (!m_parts.monitor.isRunning())
        m_parts.monitor.start();
}

void QuickSearch::modifierChanged(int key, quint32 flags, double seconds)
{
    // The preference and the panel's visibility are read afresh for each event, so a change in
    // either counts from the next key event.
    switch (
        m_hotkey.modifierChanged(m_parts.prefs.quickSearchEnabled(), key, flags, Seconds(seconds), panelVisible())) {
    case SearchHotkey::Action::none:
        break;
    case SearchHotkey::Action::hidePanel:
        hide();
        break;
    case SearchHotkey::Action::toggleSearch:
        emit toggleRequested();
        break;
    }
}

void QuickSearch::show()
{
    // toggleRequested can also close the search, so a notch that already shows it open is left
    // alone. A host without one of these properties reads as false and gets the toggle.
    if (m_host && m_host->property("searching").toBool() && m_host->property("isOpen").toBool())
        return;
    emit toggleRequested();
}

void QuickSearch::attach(QObject* host)
{
    readKeys();
    m_host = host;
    // Work begun for the previous host is stopped before the state is reset, so that no late
    // result writes into the fresh search. Key reads go on: they belong to the model, not to a
    // host.
    cancelAnswer();
    cancelSuggestions();
    m_boxTimer.cancel();
    m_box.cancel(m_state);
    QueryPipeline::attach(m_state);
    if (host)
        host->setProperty("searchHeight", SearchSizes::kFieldHeight);
    emit changed();
}

void QuickSearch::detach(QObject* host)
{
    // When notch B has taken the search over from A, A's late detach must not stop B's answer, so
    // a host that is no longer current is ignored.
    if (!host || m_host != host)
        return;
    cancelAnswer();
    cancelSuggestions();
    m_host.clear();
}

void QuickSearch::showFloating()
{
    readKeys();
    // The panel is made once and reused. If the maker returns null, the next call tries again.
    if (!m_panel && m_parts.makePanel)
        m_panel = m_parts.makePanel(*this);
    if (!m_panel) {
        Log::info(QStringLiteral("QuickSearch: there is no floating search panel"));
        return;
    }
    setQuery(QString());
    // setQuery may have scheduled a fetch for the empty text, so the cancelling follows it. The
    // rows are cleared by hand because setQuery returns early when the field was already empty.
    cancelSuggestions();
    m_state.suggestions.clear();
    m_state.selected = -1;
    emit changed();
    m_panel->present();
}

void QuickSearch::hide()
{
    // A panel that is already fading does not count as visible, so repeated calls do not start a
    // second fade.
    if (panelVisible())
        m_panel->fadeOut();
}

void QuickSearch::dismiss()
{
    // m_host turns null when the notch's object is destroyed, and the call then falls through to
    // the floating panel.
    if (m_host)
        emit closeRequested(m_host);
    else
        hide();
}

void QuickSearch::setQuery(const QString& text)
{
    // An unchanged text returns before anything is touched: a waiting fetch keeps its timer and a
    // shown answer stays. The other two outcomes both go on to schedule suggestions, but only
    // answerCleared also stops the chain and the translation box.
    switch (QueryPipeline::setQuery(m_state, text.toStdString())) {
    case QueryPipeline::QueryChange::unchanged:
        return;
    case QueryPipeline::QueryChange::answerCleared:
        cancelAnswer();
        m_boxTimer.cancel();
        m_box.cancel(m_state);
        resize();
        break;
    case QueryPipeline::QueryChange::suggest:
        break;
    }
    scheduleSuggest();
    emit changed();
}

// Suggestions

void QuickSearch::cancelSuggestions()
{
    // A fetch can be waiting for its pause, under way on the network, or still recorded in the
    // schedule; each stage has to be stopped separately.
    m_suggestTimer.cancel();
    m_suggestRequest.cancel();
    m_suggest.cancel();
}

void QuickSearch::scheduleSuggest()
{
    m_suggestTimer.cancel();
    m_suggestRequest.cancel();
    // schedule() may itself change the list, even when it asks for no fetch. The row counts before
    // and after show whether the height has to follow.
    const std::size_t before = m_state.suggestions.size();
    if (m_suggest.schedule(m_state, Seconds(m_parts.clock.uptime())))
        m_suggestTimer = m_parts.clock.after(Suggestions::kPause.count(), this, [this] { fetchSuggestions(); });
    if (m_state.suggestions.size() != before)
        resize();
}

void QuickSearch::fetchSuggestions()
{
    const auto& pending = m_suggest.pending();
    if (!pending)
        return;
    // The timer fired for this fetch, so its pause is over whatever the clock's rounding.
    const auto fetch = m_suggest.due(pending->dueAt);
    if (!fetch)
        return;
    Platform::WebRequest request;
    request.url = m_parts.services.url(Platform::WebService::Suggestions, qs(std::string(Suggestions::kPath)),
                                       itemsOf(Suggestions::queryItems(fetch->text)));
    // Copied into the callback so that accept() can tell this reply from one for newer text. If
    // fetch 4 answers after fetch 5 was scheduled, its number no longer matches and its rows are
    // dropped.
    const std::uint64_t generation = fetch->generation;
    m_suggestRequest = m_parts.web.send(request, this, [this, generation](const Platform::WebResponse& response) {
        // Any body goes to the parser whatever its status; a failure keeps what is shown.
        if (response.failed())
            return;
        if (m_suggest.accept(m_state, generation, response.body.toStdString())) {
            resize();
            emit changed();
        }
    });
}

// The query pipeline

void QuickSearch::submit()
{
    const QueryPipeline::Submit what = QueryPipeline::submit(m_state, panelVisible());
    switch (what.action) {
    case QueryPipeline::Submit::Action::nothing:
        return;
    case QueryPipeline::Submit::Action::ask:
        // With "par" typed and the row "paris weather" chosen, the field takes the whole row
        // first. This has to come before ask: setQuery can cancel the running answer, which would
        // otherwise be the one just started. The suggestions it schedules are cancelled by ask.
        if (m_state.query != what.chosen)
            setQuery(qs(what.chosen));
        ask(what.trimmed);
        return;
    case QueryPipeline::Submit::Action::open:
        open(what.destination);
        return;
    }
}

void QuickSearch::pick(int index)
{
    // The list may have been replaced by a shorter one between drawing the row and the click, so
    // the index is checked against the current rows.
    if (index < 0 || index >= static_cast<int>(m_state.suggestions.size()))
        return;
    m_state.selected = index;
    emit changed();
    submit();
}

void QuickSearch::move(int step)
{
    const int before = m_state.selected;
    QueryPipeline::move(m_state, step);
    if (m_state.selected != before)
        emit changed();
}

void QuickSearch::openInBrowser(const QString& text)
{
    // The string_view points into a temporary string that lives until the end of this full
    // expression. Storing the optional in a variable first would leave it dangling.
    open(QueryPipeline::browserDestination(
        m_state, text.isEmpty() ? std::nullopt : std::optional<std::string_view>(text.toStdString())));
}

void QuickSearch::openAddress(const QUrl& url)
{
    // Addresses come from answers off the web: only web pages leave for the browser.
    if (m_parts.openUrl && AnswerCard::isOpenable(url.toString(QUrl::FullyEncoded).toStdString()))
        m_parts.openUrl(url);
    dismiss();
}

QUrl QuickSearch::destination(const QString& text) const
{
    const auto found = QueryPipeline::destination(text.toStdString());
    return found ? urlOf(*found) : QUrl();
}

// Strict parsing turns a malformed address into an invalid QUrl, which open() refuses, instead of
// a repaired guess. Anything that is not an address becomes the query of a web search.
QUrl QuickSearch::urlOf(const QueryPipeline::Destination& destination) const
{
    if (destination.kind == QueryPipeline::Destination::Kind::address)
        return QUrl(qs(destination.text), QUrl::StrictMode);
    return m_parts.services.url(Platform::WebService::WebSearch, qs(std::string(QueryPipeline::kWebSearchPath)),
                                {{qs(std::string(QueryPipeline::kWebSearchQueryKey)), qs(destination.text)}});
}

void QuickSearch::open(const std::optional<QueryPipeline::Destination>& destination)
{
    // With no destination, or one refused below, the search stays open and the text can be
    // corrected; openAddress closes it either way.
    if (!destination)
        return;
    const QUrl url = urlOf(*destination);
    // Only web pages leave for the browser; a typed text never starts anything else.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    if (m_parts.openUrl)
        m_parts.openUrl(url);
    dismiss();
}

void QuickSearch::cancelAnswer()
{
    // Callbacks hold their own shared pointer, so resetting m_chain does not end the chain. The
    // cancelled mark is what makes step() and applied() stop for whoever still holds it.
    if (m_chain)
        m_chain->cancel();
    m_chain.reset();
    m_chainWaiting.reset();
    // Takes the chain's requests, waits and runs with it: nothing of it answers any more.
    delete m_chainContext.data();
}

void QuickSearch::ask(const std::string& trimmedQuery)
{
    cancelAnswer();
    cancelSuggestions();
    // A result other than `chain` means that m_state already holds the outcome and no request is
    // needed. For a chain, the key reads are started here too, in case no surface has asked for
    // them yet.
    if (QueryPipeline::ask(m_state, trimmedQuery) == QueryPipeline::AskStart::chain) {
        readKeys();
        // A chain built now would take both flags as they stand, perhaps false for a key that is
        // stored. The question waits, and readKey starts it when the second read answers.
        if (m_keyReadsLeft > 0)
            m_chainWaiting = trimmedQuery;
        else
            startChain(trimmedQuery);
    }
    resize();
    emit changed();
}

// Expects no chain to be running: ask() cancels the old one first, and a waiting question exists
// only without a chain. The context must be in place before step(), which hands it to the first
// request.
void QuickSearch::startChain(const std::string& trimmedQuery)
{
    m_chain =
        std::make_shared<AnswerChain>(trimmedQuery, AnswerChain::Keys{m_state.hasTavilyKey, m_state.hasGeminiKey});
    m_chainContext = new QObject(this);
    step(m_chain);
}

// By the time this runs, the chain has already written its result into m_state. What is left is
// logging, height, notification and the next step, so each reply drives the following request.
void QuickSearch::applied(const std::shared_ptr<AnswerChain>& chain, const std::vector<std::string>& logLines)
{
    if (chain->isCancelled())
        return;
    for (const std::string& line : logLines)
        Log::info(qs(line));
    resize();
    emit changed();
    step(chain);
}

// Sends at most one request and returns. Each callback keeps the chain alive through its captured
// pointer, while the context decides whether the callback still runs.
void QuickSearch::step(const std::shared_ptr<AnswerChain>& chain)
{
    if (chain->isCancelled())
        return;
    const QString query = qs(chain->query());
    AnswerProviders& providers = m_parts.providers;
    QObject* context = m_chainContext;
    switch (chain->next()) {
    case AnswerChain::Ask::currency:
        providers.currency(query, context, [this, chain](std::optional<Conversion> conversion) {
            applied(chain, chain->currency(m_state, conversion));
        });
        return;
    case AnswerChain::Ask::translation:
        // A query that yields no translation request is reported as a translation without a
        // result, so the chain moves on instead of waiting for a reply that cannot come.
        if (!chain->translationRequest()) {
            applied(chain, chain->translated(m_state, std::nullopt));
            return;
        }
        providers.translate(*chain->translationRequest(), context,
                            [this, chain](std::optional<SmartAnswers::Translation> result) {
                                applied(chain, chain->translated(m_state, result));
                            });
        return;
    case AnswerChain::Ask::dictionary:
        providers.define(query, context, [this, chain](std::optional<DictEntry> entry) {
            applied(chain, chain->defined(m_state, entry));
        });
        return;
    case AnswerChain::Ask::webAnswer:
        // The model keeps only a flag for the key, so its value is read from the store at the
        // moment of use and passed straight to the request.
        m_parts.keys.read(
            Platform::KeyFile::kTavily, context,
            [this, chain, query, context](Platform::KeyFile::Status status, const QString& key) {
                if (chain->isCancelled())
                    return;
                // The flag may be out of date, for instance when the key was removed elsewhere.
                // That counts as no web answer being available, not as a failed one, and the chain
                // goes on.
                if (status != Platform::KeyFile::Status::Done) {
                    applied(chain, chain->webUnavailable(m_state));
                    return;
                }
                m_parts.providers.webAnswer(query, key, context, [this, chain](AnswerProviders::WebOutcome outcome) {
                    // An error takes precedence. A reply with neither error nor answer goes in as
                    // an empty WebAnswer, and the chain decides what that means.
                    if (!outcome.error.isEmpty())
                        applied(chain, chain->webFailed(m_state, outcome.error.toStdString()));
                    else
                        applied(chain, chain->webAnswered(m_state, outcome.answer.value_or(AnswerChain::WebAnswer{})));
                });
            });
        return;
    case AnswerChain::Ask::encyclopedia:
        providers.encyclopedia(query, context, [this, chain](std::optional<WikiSummary> summary) {
            applied(chain, chain->encyclopedia(m_state, summary));
        });
        return;
    case AnswerChain::Ask::ai:
        // The callback carries just a success flag, because the text has already been written into
        // m_state through editAnswer while it arrived.
        providers.ai(query, context,
                     [this, chain](bool answered) { applied(chain, chain->aiFinished(m_state, answered)); });
        return;
    case AnswerChain::Ask::finished:
        // A chain that has been replaced must not clear the pointer or the context of its
        // successor.
        if (m_chain == chain) {
            m_chain.reset();
            // Deleted later: this may run inside one of the context's own callbacks.
            if (m_chainContext)
                m_chainContext->deleteLater();
            // Cleared at once, so that an ask arriving before the event loop runs does not delete
            // this context while one of its callbacks is still on the stack.
            m_chainContext.clear();
        }
        return;
    }
}

void QuickSearch::editAnswer(const std::function<void(SearchState&)>& edit, bool resize)
{
    edit(m_state);
    if (resize)
        this->resize();
    emit changed();
}

void QuickSearch::askForKey()
{
    // answeredQuery is left as it is, so that keyChanged can ask the same question again once a
    // key is stored.
    m_state.answerState = {AnswerPhase::needsKey, {}};
    resize();
    emit changed();
}

// The translation box

void QuickSearch::setTrInput(const QString& text)
{
    const std::string before = m_state.trInput;
    const auto request = m_box.edit(m_state, text.toStdString(), Seconds(m_parts.clock.uptime()));
    // The box may leave its text as it was; then no signal is sent and a translation already
    // waiting keeps its timer.
    if (m_state.trInput == before)
        return;
    if (request) {
        m_boxTimer.cancel();
        m_boxTimer = m_parts.clock.after(TranslationBox::kPause.count(), this, [this] { translateBox(); });
    }
    emit changed();
}

void QuickSearch::translateBox()
{
    const auto& pending = m_box.pending();
    if (!pending)
        return;
    // Passing the fetch's own due time avoids a refusal by rounding: a timer for 10.3 s may fire
    // when the clock reads 10.2999.
    const auto request = m_box.due(pending->dueAt);
    if (!request)
        return;
    const std::uint64_t generation = request->generation;
    // The context is the model, not the chain's, so a running box translation does not depend on
    // the answer chain. The generation number rejects a result that later edits have overtaken.
    m_parts.providers.translate(TranslationRequest{request->text, request->source, request->target}, this,
                                [this, generation](std::optional<SmartAnswers::Translation> result) {
                                    std::optional<std::string> text;
                                    // A failure is passed on as an empty result, so the box still
                                    // learns that its request has ended.
                                    if (result)
                                        text = result->text;
                                    if (m_box.result(m_state, generation, text))
                                        emit changed();
                                });
}

void QuickSearch::swapLanguages()
{
    // A translation still waiting for its pause was meant for the languages before the swap.
    m_boxTimer.cancel();
    m_box.swapLanguages(m_state);
    emit changed();
}

// Sizes

void QuickSearch::reportContentHeight(double height)
{
    // No `changed` here: the measured height is not a published property and reaches the notch
    // only through resize().
    if (SearchSizes::reportContentHeight(m_state, height))
        resize();
}

void QuickSearch::resize()
{
    // The floating panel keeps its own size.
    if (!m_host)
        return;
    const double height = SearchSizes::searchHeight(m_state);
    if (m_host->property("searchHeight").toDouble() != height)
        m_host->setProperty("searchHeight", height);
}

// Keys

void QuickSearch::readKeys()
{
    if (m_keysAsked)
        return;
    // Set before the reads start and never reset, so the store is asked once; later changes of the
    // flags come through storeKey.
    m_keysAsked = true;
    // Both reads are counted before either starts. Counted one by one, a read that answered
    // immediately would go from 1 to 0 and release the waiting question before the other key was
    // known.
    m_keyReadsLeft = 2;
    readKey(Platform::KeyFile::kGemini);
    readKey(Platform::KeyFile::kTavily);
}

void QuickSearch::readKey(const QString& name)
{
    m_parts.keys.read(name, this, [this, name](Platform::KeyFile::Status status, const QString&) {
        // Any status but Done, a failed read included, counts as no key.
        const bool present = status == Platform::KeyFile::Status::Done;
        bool& flag = name == Platform::KeyFile::kGemini ? m_state.hasGeminiKey : m_state.hasTavilyKey;
        const bool flagChanged = flag != present;
        flag = present;
        // Failed reads count down too, so a waiting question cannot get stuck. The exchange
        // empties m_chainWaiting before the chain starts, so the question is started once.
        if (--m_keyReadsLeft == 0 && m_chainWaiting)
            startChain(*std::exchange(m_chainWaiting, std::nullopt));
        if (flagChanged)
            emit changed();
    });
}

void QuickSearch::setKey(const QString& value)
{
    storeKey(Platform::KeyFile::kGemini, value);
}

void QuickSearch::setTavilyKey(const QString& value)
{
    storeKey(Platform::KeyFile::kTavily, value);
}

void QuickSearch::storeKey(const QString& name, const QString& value)
{
    const QString trimmed = qs(QueryPipeline::trimmedKey(value.toStdString()));
    m_parts.keys.write(trimmed, name, this, [this, name](Platform::KeyFile::Status status) {
        m_keyMessage = Platform::KeyFile::failureText(status);
        emit changed();
        // The flag follows what the store now holds, whether or not the write went through.
        m_parts.keys.read(name, this, [this, name](Platform::KeyFile::Status read, const QString&) {
            bool& flag = name == Platform::KeyFile::kGemini ? m_state.hasGeminiKey : m_state.hasTavilyKey;
            // The flag is set before keyChanged() because a new chain copies it when it is built.
            flag = read == Platform::KeyFile::Status::Done;
            emit changed();
            keyChanged();
        });
    });
}

// Repeats the last question when the rules say that the new key state could change its outcome, so
// it need not be typed again.
void QuickSearch::keyChanged()
{
    if (QueryPipeline::asksAgainAfterKeyChange(m_state))
        ask(m_state.answeredQuery);
}

// Demos

void QuickSearch::tryQuery(const QString& text)
{
    // Showing the search resets it in attach() or showFloating(), which would wipe a text set
    // right away. The delay lets that happen first, and a second call replaces a text still
    // waiting.
    show();
    m_tryTimer.cancel();
    m_tryTimer = m_parts.clock.after(QueryPipeline::kTryQueryDelay, this, [this, text] {
        setQuery(text);
        submit();
    });
}

void QuickSearch::demoAnswer()
{
    QueryPipeline::demoAnswer(m_state);
    resize();
    emit changed();
}

void QuickSearch::present(const SearchState& state)
{
    cancelAnswer();
    // The card's last measure stays: it reports again only when its content changes height.
    const double measured = m_state.answerContentHeight;
    // This replaces the whole state, key flags included; they then show the given values until a
    // key read finishes.
    m_state = state;
    m_state.answerContentHeight = measured;
    resize();
    emit changed();
}

// Published values

QStringList QuickSearch::suggestions() const
{
    QStringList out;
    for (const std::string& s : m_state.suggestions)
        out << qs(s);
    return out;
}

QString QuickSearch::answerState() const
{
    return qs(std::string(toString(m_state.answerState.phase)));
}

QString QuickSearch::answerKind() const
{
    return qs(std::string(toString(m_state.answerKind)));
}

QVariantList QuickSearch::sources() const
{
    QVariantList out;
    for (const AnswerSource& source : m_state.sources)
        out << QVariantMap{{QStringLiteral("title"), qs(source.title)}, {QStringLiteral("url"), qs(source.url)}};
    return out;
}

QVariantMap QuickSearch::conversion() const
{
    if (!m_state.conversion)
        return {};
    // A conversion without a detail gets an empty string, so the three entries are present
    // whenever the map is not empty.
    return {{QStringLiteral("input"), qs(m_state.conversion->input)},
            {QStringLiteral("output"), qs(m_state.conversion->output)},
            {QStringLiteral("detail"), qs(m_state.conversion->detail.value_or(std::string()))}};
}
