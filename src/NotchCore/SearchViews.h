#pragma once

#include "NotchCore/Rect.h"
#include "NotchCore/SearchState.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the search views show, as pure rules over the search state: the notch's search
// band and field, the answer card, and the answer detail views. The views lay these out
// and bind them; the fixed texts are the views' own words.
namespace NotchCore {

/// The notch's search view.
namespace NotchSearchView {

inline constexpr std::string_view kTitle = "Search";
inline constexpr std::string_view kHint = "esc to close";
inline constexpr std::string_view kTitleSymbol = "magnifyingglass";
/// Probe names of the band's title and hint.
inline constexpr std::string_view kTitleProbe = "search-title";
inline constexpr std::string_view kHintProbe = "search-hint";
/// Rows of suggestions shown at most, whatever the model holds.
inline constexpr std::size_t kMaxSuggestionRows = 5;

/// The band beside the camera cut-out: the empty gap in the middle, each side's width,
/// and the band's height.
struct BandMeasures {
    double gap = 0;
    double side = 0;
    double height = 0;

    friend bool operator==(const BandMeasures&, const BandMeasures&) = default;
};

/// The band of a notch (`pill` false) or a pill of open width `openWidth` and cut-out
/// size `baseSize`. A side is never narrower than 0.
BandMeasures band(bool pill, double openWidth, Size baseSize);

/// The search field's icon: "sparkle.magnifyingglass" with any key, else "magnifyingglass".
std::string_view fieldSymbol(bool hasAnyKey);

/// "Listening…" while a question is heard, "Ask anything" with any key, else
/// "Search Google or type a URL".
std::string_view placeholder(bool listening, bool hasAnyKey);

/// What stands at the end of the field, before the voice button.
struct Status {
    enum class Kind { none, progress, hint };
    Kind kind = Kind::none;
    /// hint: "↩ Ask" before an answer, "Ctrl↩ Google" after one.
    std::string_view text;

    friend bool operator==(const Status&, const Status&) = default;
};
Status status(AnswerPhase phase, bool queryEmpty, bool listening);

/// What shows under the field.
enum class Below { nothing, suggestions, answerCard };
Below below(AnswerPhase phase, bool hasSuggestions);

/// The voice button: its symbol, its tooltip, and whether it is lit (white on a white
/// circle at opacity 0.18) as it is while listening.
struct VoiceButton {
    std::string_view symbol;
    std::string_view tooltip;
    bool lit = false;

    friend bool operator==(const VoiceButton&, const VoiceButton&) = default;
};
VoiceButton voiceButton(bool listening);

/// The field's keys.
enum class Key { returnKey, down, up, escape, other };
enum class KeyAction {
    /// Not handled here: the field goes on as usual (Return then submits).
    ignore,
    submit,
    moveDown,
    moveUp,
    dismiss,
    /// Open the highlighted suggestion or the query in the browser (Ctrl-Return).
    openInBrowser,
};
/// What a key (down or repeated) in the field does; `controlHeld` with any other
/// modifiers.
KeyAction keyAction(Key key, bool controlHeld);

} // namespace NotchSearchView

/// The card under the field that shows the current answer.
namespace AnswerCard {

inline constexpr std::string_view kAddKey = "Add a key for real answers";
inline constexpr std::string_view kAddKeySeparator = "·";
inline constexpr std::string_view kOpenInGoogle = "Open in Google  Ctrl↩";
inline constexpr std::string_view kSearching = "Searching…";
/// Source chips shown at most.
inline constexpr std::size_t kMaxChips = 6;

std::string_view headerSymbol(AnswerKind kind);
std::string_view headerTitle(const SearchState& state);
/// The "Add a key for real answers" button (and its "·"): encyclopedia answers without any key.
bool showsAddKey(const SearchState& state);

/// The body, by the state and then the kind.
enum class Body { translation, conversion, answerText, dictionary, keyPrompt, loading, failed };
Body body(const SearchState& state);

/// The picture beside the body: shown for answers that are neither a dictionary entry,
/// a conversion nor a translation, when the web answer or the encyclopedia page has one.
struct Picture {
    std::string url;
    /// Empty for a web answer's picture; the page title for the encyclopedia's.
    std::string tooltip;

    friend bool operator==(const Picture&, const Picture&) = default;
};
std::optional<Picture> picture(const SearchState& state);
/// Where a click on the picture goes, read at the time of the click: the web answer's
/// picture itself, else the encyclopedia page; nothing when neither is there any more.
std::optional<std::string> pictureTarget(const SearchState& state);

/// The first kMaxChips sources, in order.
std::vector<AnswerSource> chips(const std::vector<AnswerSource>& sources);

/// An address the card may hand to the browser: http or https with a host.
bool isOpenable(std::string_view url);

} // namespace AnswerCard

/// The floating search panel, shown where no notch is.
namespace FloatingPanel {

inline constexpr Size kSize{640, 320};
/// The panel's top edge lies this share of the screen's height below the screen's top.
inline constexpr double kTopShare = 0.28;
/// It slides in from this far below its place (and stays there with Reduce Motion).
inline constexpr double kSlide = 8;
inline constexpr double kFadeInSeconds = 0.22;
inline constexpr double kReducedFadeInSeconds = 0.12;
inline constexpr double kFadeOutSeconds = 0.12;

/// Where the panel's top-left corner goes (top-left origin): centred across the first of
/// `screens` that holds `pointer`, else across `fallback`; nothing when neither exists.
std::optional<Point> place(const std::vector<Rect>& screens, Point pointer, std::optional<Rect> fallback);

} // namespace FloatingPanel

/// The dictionary, conversion, translation and key-prompt views and the listening glow.
namespace AnswerDetails {

inline constexpr std::string_view kHearIt = "Hear it";
inline constexpr std::string_view kCopy = "Copy";
inline constexpr std::string_view kSwapLanguages = "Swap languages";
inline constexpr std::string_view kTypeToTranslate = "Type to translate";
inline constexpr std::string_view kSaveAndAsk = "Save & ask";
/// Where a web-answer key is made, and how such a key begins.
inline constexpr std::string_view kTavilyConsoleHost = "app.tavily.com";
inline constexpr std::string_view kTavilyKeyPrefix = "tvly-";

/// The pronounce button's symbol.
std::string_view pronounceSymbol(bool speaking);
/// An example between typographic double quotes.
std::string quotedExample(std::string_view example);
/// The line above a conversion's result: the input followed by " =".
std::string conversionInput(std::string_view input);
/// The target box's text: a single space when empty, so the line keeps its height.
std::string targetText(std::string_view output);
/// The English name of a language code ("es" → "Spanish", "zh-CN" → "Chinese"), or the
/// code in upper case when there is none ("xx" → "XX").
std::string languageName(std::string_view code);

/// The key prompt's message and its key field's placeholder.
std::string keyPromptMessage();
std::string keyPlaceholder();
/// "Save & ask" is enabled as soon as anything, even a space, is typed.
bool canSaveKey(std::string_view typed);

/// The glow around the field while listening.
struct Glow {
    /// Of the conic gradient, in degrees (0 to 360): one turn every 4 seconds.
    double startAngle = 0;
    /// Of the blurred 6 pt stroke.
    double blurRadius = 0;
    double opacity = 0;

    friend bool operator==(const Glow&, const Glow&) = default;
};
inline constexpr double kGlowCornerRadius = 20;
inline constexpr double kGlowSharpWidth = 2;
inline constexpr double kGlowSoftWidth = 6;
inline constexpr double kGlowTurnSeconds = 4;
/// Changes of the level animate linearly over this many seconds.
inline constexpr double kGlowLevelSeconds = 0.08;
/// Seconds from the Unix epoch to 1 January 2001 00:00 UTC, the glow's time origin.
inline constexpr double kReferenceDateUnixSeconds = 978307200;
/// The glow at microphone `level` (0 to 1; outside values are held to that range) and
/// `secondsSinceReference`, the time since 1 January 2001 00:00 UTC.
Glow glow(double level, double secondsSinceReference);

} // namespace AnswerDetails

} // namespace NotchCore
