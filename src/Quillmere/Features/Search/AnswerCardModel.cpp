/*
 * Turns the quick search's state into strings, lists and maps for QML, and passes the card's
 * actions back to the search. The card's getters work out their result from the current state on
 * each read, so forwarding one change signal is enough to refresh the bindings. The decisions are
 * made in NotchCore, which deals in standard strings and enums; the code here converts between
 * those and Qt's types. The functions for the search views work from their arguments alone, apart
 * from the glow, which reads the clock, and the copy, which writes the clipboard.
 */
#include "Features/Search/AnswerCardModel.h"

#include "Design/Design.h"
#include "Features/Search/QuickSearch.h"
#include "NotchCore/InlineMarkdown.h"
#include "NotchCore/SearchViews.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

using namespace NotchCore;

namespace {

// A string_view need not end in a zero byte, so the length is passed along instead of being
// searched for.
QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Stands in for the state while no search is attached, so the getters need no null check of their
// own. It is static because callers get a reference that must outlive the call.
const SearchState& empty()
{
    static const SearchState state;
    return state;
}

} // namespace

AnswerCardModel::AnswerCardModel(QObject* parent) : QObject(parent)
{
}

void AnswerCardModel::setSearch(QuickSearch* search)
{
    // Setting the same search again must not connect twice or make every binding read again.
    if (m_search == search)
        return;
    // The old search has to be let go before the pointer changes, or its changes would go on
    // refreshing a card that shows another one. With no earlier search the connection is empty and
    // this does nothing.
    disconnect(m_connection);
    m_search = search;
    if (m_search)
        m_connection = connect(m_search, &QuickSearch::changed, this, &AnswerCardModel::changed);
    // Both signals are needed: the first notifies the search property alone, while all the others,
    // whose values now come from another state, listen to the second.
    emit searchChanged();
    emit changed();
}

// Looks the search up afresh at each use. The QPointer turns null when the search is destroyed,
// and the getters then read the empty state.
#define STATE (m_search ? m_search->state() : empty())

QString AnswerCardModel::headerSymbol() const
{
    return qs(AnswerCard::headerSymbol(STATE.answerKind));
}

QString AnswerCardModel::headerTitle() const
{
    return qs(AnswerCard::headerTitle(STATE));
}

bool AnswerCardModel::showsAddKey() const
{
    return AnswerCard::showsAddKey(STATE);
}

QString AnswerCardModel::body() const
{
    // Without a default case, the compiler can warn when a new body is added to the enum but not
    // here. The words are what QML receives, so a change to one must be made there too.
    switch (AnswerCard::body(STATE)) {
    case AnswerCard::Body::translation:
        return QStringLiteral("translation");
    case AnswerCard::Body::conversion:
        return QStringLiteral("conversion");
    case AnswerCard::Body::answerText:
        return QStringLiteral("answerText");
    case AnswerCard::Body::dictionary:
        return QStringLiteral("dictionary");
    case AnswerCard::Body::keyPrompt:
        return QStringLiteral("keyPrompt");
    case AnswerCard::Body::loading:
        return QStringLiteral("loading");
    case AnswerCard::Body::failed:
        return QStringLiteral("failed");
    }
    return {};
}

QString AnswerCardModel::strongColor()
{
    // HexRgb gives the form #rrggbb, without the alpha part.
    return DS::N::highlight.color().name(QColor::HexRgb);
}

QString AnswerCardModel::answerText() const
{
    return qs(InlineMarkdown::richText(STATE.answer, strongColor().toStdString()));
}

QString AnswerCardModel::pictureUrl() const
{
    const auto picture = AnswerCard::picture(STATE);
    return picture ? qs(picture->url) : QString();
}

QString AnswerCardModel::pictureToolTip() const
{
    const auto picture = AnswerCard::picture(STATE);
    return picture ? qs(picture->tooltip) : QString();
}

QVariantList AnswerCardModel::chips() const
{
    QVariantList out;
    // The sources are cut down by chips() before the loop, so the list built here keeps its order
    // and length.
    for (const AnswerSource& source : AnswerCard::chips(STATE.sources))
        out << QVariantMap{{QStringLiteral("title"), qs(source.title)}, {QStringLiteral("url"), qs(source.url)}};
    return out;
}

QVariantMap AnswerCardModel::dictionary() const
{
    const auto& entry = STATE.dictionary;
    if (!entry)
        return {};
    QVariantList senses;
    // A missing example becomes an empty string, so each sense carries the same three keys and QML
    // never meets an undefined one. Phonetic and audio are treated alike below.
    for (const DictEntry::Sense& sense : entry->senses)
        senses << QVariantMap{{QStringLiteral("partOfSpeech"), qs(sense.partOfSpeech)},
                              {QStringLiteral("definition"), qs(sense.definition)},
                              {QStringLiteral("example"), qs(sense.example.value_or(std::string()))}};
    return {{QStringLiteral("word"), qs(entry->word)},
            {QStringLiteral("phonetic"), qs(entry->phonetic.value_or(std::string()))},
            {QStringLiteral("audio"), qs(entry->audio.value_or(std::string()))},
            {QStringLiteral("senses"), senses}};
}

#undef STATE

void AnswerCardModel::openAnswered()
{
    if (!m_search)
        return;
    // Uses the query that was answered, which can differ from the text now in the field.
    const QUrl url = m_search->destination(m_search->answeredQuery());
    if (url.isEmpty())
        return;
    m_search->openAddress(url);
}

void AnswerCardModel::openPicture()
{
    if (!m_search)
        return;
    // The target is chosen by its own rule and may differ from the picture's address. Without one
    // the click does nothing.
    const auto target = AnswerCard::pictureTarget(m_search->state());
    if (!target)
        return;
    m_search->openAddress(QUrl(qs(*target)));
}

void AnswerCardModel::openSource(const QString& url)
{
    if (m_search)
        m_search->openAddress(QUrl(url));
}

void AnswerCardModel::addKey()
{
    if (m_search)
        m_search->askForKey();
}

void AnswerCardModel::reportHeight(double height)
{
    if (m_search)
        m_search->reportContentHeight(height);
}

// SearchTexts

QVariantMap SearchTexts::band(bool pill, double openWidth, double baseWidth, double baseHeight)
{
    // The base size arrives as two numbers and is put together here, since QML passes plain
    // doubles.
    const auto b = NotchSearchView::band(pill, openWidth, Size{baseWidth, baseHeight});
    return {{QStringLiteral("gap"), b.gap}, {QStringLiteral("side"), b.side}, {QStringLiteral("height"), b.height}};
}

QString SearchTexts::fieldSymbol(bool hasAnyKey)
{
    return qs(NotchSearchView::fieldSymbol(hasAnyKey));
}

QString SearchTexts::placeholder(bool listening, bool hasAnyKey)
{
    return qs(NotchSearchView::placeholder(listening, hasAnyKey));
}

namespace {

AnswerPhase phaseNamed(const QString& name)
{
    // Compares against the names toString gives, so the two directions cannot drift apart. A phase
    // missing from this list would be read as idle, as is any unknown name; a new phase must
    // therefore be added here.
    for (AnswerPhase p : {AnswerPhase::idle, AnswerPhase::needsKey, AnswerPhase::loading, AnswerPhase::streaming,
                          AnswerPhase::done, AnswerPhase::failed})
        if (qs(toString(p)) == name)
            return p;
    return AnswerPhase::idle;
}

} // namespace

QString SearchTexts::below(const QString& answerState, bool hasSuggestions)
{
    // The nothing case breaks out to the final return, which also serves a value outside the enum.
    switch (NotchSearchView::below(phaseNamed(answerState), hasSuggestions)) {
    case NotchSearchView::Below::nothing:
        break;
    case NotchSearchView::Below::suggestions:
        return QStringLiteral("suggestions");
    case NotchSearchView::Below::answerCard:
        return QStringLiteral("answerCard");
    }
    return QStringLiteral("nothing");
}

QVariantMap SearchTexts::status(const QString& answerState, bool queryEmpty, bool listening)
{
    const auto st = NotchSearchView::status(phaseNamed(answerState), queryEmpty, listening);
    // Any kind other than progress and hint is reported as none.
    const char* kind = st.kind == NotchSearchView::Status::Kind::progress ? "progress"
        : st.kind == NotchSearchView::Status::Kind::hint                  ? "hint"
                                                                          : "none";
    return {{QStringLiteral("kind"), QString::fromLatin1(kind)}, {QStringLiteral("text"), qs(st.text)}};
}

QVariantMap SearchTexts::voiceButton(bool listening)
{
    const auto b = NotchSearchView::voiceButton(listening);
    return {{QStringLiteral("symbol"), qs(b.symbol)},
            {QStringLiteral("toolTip"), qs(b.tooltip)},
            {QStringLiteral("lit"), b.lit}};
}

QString SearchTexts::keyAction(int key, bool controlHeld)
{
    using NotchSearchView::Key;
    using NotchSearchView::KeyAction;
    // Qt reports the main Return key and the keypad's Enter as different codes; both become
    // returnKey, so they act alike. Keys not named here become other, and the rule still decides
    // what those do.
    const Key k = key == Qt::Key_Return || key == Qt::Key_Enter ? Key::returnKey
        : key == Qt::Key_Down                                   ? Key::down
        : key == Qt::Key_Up                                     ? Key::up
        : key == Qt::Key_Escape                                 ? Key::escape
                                                                : Key::other;
    // Control is passed on beside the key, not folded into it, so the same key can give another
    // action while it is held.
    switch (NotchSearchView::keyAction(k, controlHeld)) {
    case KeyAction::ignore:
        break;
    case KeyAction::submit:
        return QStringLiteral("submit");
    case KeyAction::moveDown:
        return QStringLiteral("moveDown");
    case KeyAction::moveUp:
        return QStringLiteral("moveUp");
    case KeyAction::dismiss:
        return QStringLiteral("dismiss");
    case KeyAction::openInBrowser:
        return QStringLiteral("openInBrowser");
    }
    return QStringLiteral("ignore");
}

QString SearchTexts::pronounceSymbol(bool speaking)
{
    return qs(AnswerDetails::pronounceSymbol(speaking));
}

QString SearchTexts::quotedExample(const QString& example)
{
    return qs(AnswerDetails::quotedExample(example.toStdString()));
}

QString SearchTexts::conversionInput(const QString& input)
{
    return qs(AnswerDetails::conversionInput(input.toStdString()));
}

QString SearchTexts::targetText(const QString& output)
{
    return qs(AnswerDetails::targetText(output.toStdString()));
}

QString SearchTexts::languageName(const QString& code)
{
    return qs(AnswerDetails::languageName(code.toStdString()));
}

QString SearchTexts::keyPromptMessage()
{
    return qs(AnswerDetails::keyPromptMessage());
}

QString SearchTexts::keyPlaceholder()
{
    return qs(AnswerDetails::keyPlaceholder());
}

bool SearchTexts::canSaveKey(const QString& typed)
{
    return AnswerDetails::canSaveKey(typed.toStdString());
}

QVariantMap SearchTexts::glow(double level)
{
    // Seconds since the reference date, not since 1970. Dividing by 1000.0 keeps the fraction:
    // 2500 ms count as 2.5 s, where whole-number division would give 2 and make the glow move in
    // one-second jumps.
    const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0 - AnswerDetails::kReferenceDateUnixSeconds;
    const AnswerDetails::Glow g = AnswerDetails::glow(level, now);
    return {{QStringLiteral("startAngle"), g.startAngle},
            {QStringLiteral("blurRadius"), g.blurRadius},
            {QStringLiteral("opacity"), g.opacity}};
}

void SearchTexts::copy(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}
