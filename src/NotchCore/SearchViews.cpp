/*
 * Turns the search state into what the search field, the answer card, its detail views and the
 * floating panel display. The functions keep no state of their own, so a view can call them again
 * whenever its inputs change. On the card, the answer's phase is looked at before its kind, and
 * addresses pass isOpenable() before they become a picture or a click target. The rest is layout
 * arithmetic, fixed wording and the naming of languages through ICU.
 */
#include "NotchCore/SearchViews.h"

#include "NotchCore/QueryPipeline.h"
#include "NotchCore/UnicodeText.h"
#include "NotchCore/WebLink.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

namespace NotchCore {

namespace NotchSearchView {

BandMeasures band(bool pill, double openWidth, Size baseSize)
{
    if (pill)
        return {16, std::max(0.0, (openWidth - 16) / 2 - 20), 40};
    // Both sides share what the gap and the fixed 28 leave, less 20 each: an open width of 640
    // with a cut-out 200 wide gives (640 - 28 - 200) / 2 - 20 = 186.
    return {baseSize.width, std::max(0.0, (openWidth - 28 - baseSize.width) / 2 - 20), std::max(40.0, baseSize.height)};
}

std::string_view fieldSymbol(bool hasAnyKey)
{
    return hasAnyKey ? "sparkle.magnifyingglass" : "magnifyingglass";
}

std::string_view placeholder(bool listening, bool hasAnyKey)
{
    if (listening)
        return "Listening…";
    return hasAnyKey ? "Ask anything" : "Search Google or type a URL";
}

Status status(AnswerPhase phase, bool queryEmpty, bool listening)
{
    // Progress comes first, so it shows even with an empty query or while listening.
    if (phase == AnswerPhase::loading || phase == AnswerPhase::streaming)
        return {Status::Kind::progress, {}};
    if (!queryEmpty && !listening)
        return {Status::Kind::hint, phase == AnswerPhase::idle ? "↩ Ask" : "Ctrl↩ Google"};
    return {};
}

Below below(AnswerPhase phase, bool hasSuggestions)
{
    // Anything but idle gives the place to the card, even when there are suggestions.
    if (phase != AnswerPhase::idle)
        return Below::answerCard;
    return hasSuggestions ? Below::suggestions : Below::nothing;
}

VoiceButton voiceButton(bool listening)
{
    if (listening)
        return {"waveform", "Stop listening", true};
    return {"mic.fill", "Ask by voice", false};
}

KeyAction keyAction(Key key, bool controlHeld)
{
    switch (key) {
    case Key::returnKey:
        return controlHeld ? KeyAction::openInBrowser : KeyAction::submit;
    case Key::down:
        return KeyAction::moveDown;
    case Key::up:
        return KeyAction::moveUp;
    case Key::escape:
        return KeyAction::dismiss;
    case Key::other:
        return KeyAction::ignore;
    }
    return KeyAction::ignore;
}

} // namespace NotchSearchView

namespace AnswerCard {

std::string_view headerSymbol(AnswerKind kind)
{
    switch (kind) {
    case AnswerKind::ai:
    case AnswerKind::web:
        return "sparkles";
    case AnswerKind::wikipedia:
        return "book.pages";
    case AnswerKind::dictionary:
        return "character.book.closed.fill";
    case AnswerKind::calc:
        return "plus.forwardslash.minus";
    case AnswerKind::conversion:
        return "arrow.left.arrow.right";
    case AnswerKind::translation:
        return "character.bubble";
    }
    return "sparkles";
}

std::string_view headerTitle(const SearchState& state)
{
    switch (state.answerKind) {
    case AnswerKind::ai:
        // The "not from live search" wording waits until loading is over, because only then does a
        // missing grounding count.
        return state.answerState.phase == AnswerPhase::loading || state.answerGrounded
            ? "AI Overview"
            : "AI answer · not from live search";
    case AnswerKind::web:
        return "AI Overview";
    case AnswerKind::wikipedia:
        return state.hasGeminiKey || state.hasTavilyKey ? "From Wikipedia · the AI couldn't answer" : "From Wikipedia";
    case AnswerKind::dictionary:
        return "Dictionary";
    case AnswerKind::calc:
        return "Calculator";
    case AnswerKind::conversion:
        return "Convert";
    case AnswerKind::translation:
        return "Translate";
    }
    return "AI Overview";
}

bool showsAddKey(const SearchState& state)
{
    return state.answerKind == AnswerKind::wikipedia && !state.hasGeminiKey && !state.hasTavilyKey;
}

Body body(const SearchState& state)
{
    // needsKey, loading and failed settle the body alone. The other phases fall through to the
    // tests below, so a streaming answer already gets its final kind of body.
    switch (state.answerState.phase) {
    case AnswerPhase::needsKey:
        return Body::keyPrompt;
    case AnswerPhase::loading:
        return Body::loading;
    case AnswerPhase::failed:
        return Body::failed;
    case AnswerPhase::idle:
    case AnswerPhase::streaming:
    case AnswerPhase::done:
        break;
    }
    // The order decides when the state holds several records: translation, then conversion, then
    // dictionary, with plain text as the last resort.
    if (state.answerKind == AnswerKind::translation)
        return Body::translation;
    if (state.conversion)
        return Body::conversion;
    return state.dictionary ? Body::dictionary : Body::answerText;
}

std::optional<Picture> picture(const SearchState& state)
{
    if (state.dictionary || state.conversion || state.answerKind == AnswerKind::translation)
        return std::nullopt;
    if (state.webImage) {
        // A web picture that can't be opened ends the search here; the encyclopedia's picture is
        // not tried in its place.
        if (!isOpenable(*state.webImage))
            return std::nullopt;
        return Picture{*state.webImage, {}};
    }
    if (state.wiki && state.wiki->image && isOpenable(*state.wiki->image))
        return Picture{*state.wiki->image, state.wiki->title};
    return std::nullopt;
}

std::optional<std::string> pictureTarget(const SearchState& state)
{
    std::optional<std::string> target;
    // Follows the same preference as picture(): the web image hides the encyclopedia page even if
    // its own address then fails the check below.
    if (state.webImage)
        target = state.webImage;
    else if (state.wiki)
        target = state.wiki->page;
    if (!target || !isOpenable(*target))
        return std::nullopt;
    return target;
}

std::vector<AnswerSource> chips(const std::vector<AnswerSource>& sources)
{
    // The min keeps the end iterator inside the vector when there are fewer than kMaxChips
    // sources.
    return {sources.begin(), sources.begin() + static_cast<std::ptrdiff_t>(std::min(sources.size(), kMaxChips))};
}

bool isOpenable(std::string_view url)
{
    return webLink(url).has_value();
}

} // namespace AnswerCard

namespace AnswerDetails {

std::string_view pronounceSymbol(bool speaking)
{
    return speaking ? "speaker.wave.2.fill" : "speaker.wave.2";
}

std::string quotedExample(std::string_view example)
{
    return "\u201C" + std::string(example) + "\u201D";
}

std::string conversionInput(std::string_view input)
{
    return std::string(input) + " =";
}

std::string targetText(std::string_view output)
{
    return output.empty() ? std::string(" ") : std::string(output);
}

std::string languageName(std::string_view code)
{
    const std::string fallback = detail::uppercased(code);
    if (code.empty())
        return fallback;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale =
        icu::Locale::forLanguageTag(icu::StringPiece(code.data(), static_cast<int32_t>(code.size())), status);
    // A tag can parse without error and still carry no language, so the language part is checked
    // too.
    if (U_FAILURE(status) || locale.isBogus() || std::string_view(locale.getLanguage()).empty())
        return fallback;
    icu::UnicodeString name;
    // Only the language is named, not the region, which is why "zh-CN" becomes "Chinese".
    locale.getDisplayLanguage(icu::Locale::getEnglish(), name);
    std::string text;
    name.toUTF8String(text);
    // ICU answers with the code itself when it knows no name for it.
    if (text.empty() || detail::lowercased(text) == detail::lowercased(locale.getLanguage()))
        return fallback;
    return text;
}

std::string keyPromptMessage()
{
    return "Real answers need a free Tavily API key (" + std::string(kTavilyConsoleHost)
        + " — 1,000 searches a month, no card). Paste it here once; it's saved privately on this computer. "
          "Ctrl↩ searches Google instead.";
}

std::string keyPlaceholder()
{
    return "Tavily API key (" + std::string(kTavilyKeyPrefix) + "…)";
}

bool canSaveKey(std::string_view typed)
{
    return !typed.empty();
}

Glow glow(double level, double secondsSinceReference)
{
    // NaN is caught first because std::clamp would hand it back unchanged.
    const double held = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
    // fmod of an infinite time would be NaN, so such a time counts as 0. For times before the
    // reference the remainder is negative and is moved up by one turn: -1 s becomes 3 s, which is
    // 270 degrees.
    double turn = std::isfinite(secondsSinceReference) ? std::fmod(secondsSinceReference, kGlowTurnSeconds) : 0.0;
    if (turn < 0)
        turn += kGlowTurnSeconds;
    // Silence gives blur 6 at opacity 0.35, full level blur 14 at 0.95.
    return {turn / kGlowTurnSeconds * 360.0, 8 * held + 6, 0.6 * held + 0.35};
}

} // namespace AnswerDetails

namespace FloatingPanel {

std::optional<Point> place(const std::vector<Rect>& screens, Point pointer, std::optional<Rect> fallback)
{
    std::optional<Rect> screen;
    // Where screens overlap, the earlier one in the list wins.
    for (const Rect& r : screens)
        if (r.contains(pointer)) {
            screen = r;
            break;
        }
    if (!screen)
        screen = fallback;
    if (!screen)
        return std::nullopt;
    const Rect r = screen->standardized();
    // Centred across, but placed by its top edge: a 1920 by 1080 screen at the origin gives x =
    // 960 - 320 = 640 and y = 0.28 * 1080 = 302.4.
    return Point{r.x + r.width / 2 - kSize.width / 2, r.y + kTopShare * r.height};
}

} // namespace FloatingPanel

} // namespace NotchCore
