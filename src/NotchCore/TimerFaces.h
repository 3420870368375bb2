#pragma once

#include "NotchCore/SteadyTime.h"
#include "NotchCore/TimerBook.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rules of the timers page: which face shows, its texts, and the setup face's length.
namespace NotchCore {

enum class TimerFace { setup, running, ringing };

struct FaceChoice {
    TimerFace face = TimerFace::setup;
    /// The timer shown: the ringing one, or the running face's; null on the setup face.
    const CountdownTimer* timer = nullptr;
    /// How many more timers there are (running face only).
    int others = 0;
};

/// The ringing timer when one rings; else the timer with the least time left at `now` (paused
/// ones with their frozen time; on a tie the earlier in the list) and the count of the others;
/// else the setup face. The pointers point into the arguments.
FaceChoice chooseFace(const std::vector<CountdownTimer>& timers, const std::optional<CountdownTimer>& ringing,
                      SteadyTime now);

namespace TimerTexts {

/// "Timer" for the default labels (ending in " timer"), else the label.
std::string shownLabel(std::string_view label);
/// The running face's label line: shownLabel, then " +" and the others when there are any
/// ("Timer +2", "Tea +1").
std::string runningLabel(std::string_view label, int others);
/// The restart button's help: "Start 1:30 again".
std::string restartHelp(double total);
/// The pause button's symbol and help: "pause.fill"/"Pause" while running, "play.fill"/"Resume"
/// while paused.
std::string_view pauseSymbol(bool running);
std::string_view pauseHelp(bool running);

} // namespace TimerTexts

/// The setup face's length, its typed draft and its steps. The length is always a whole number
/// of seconds from 1 to 86399 (23:59:59).
class TimerSetup {
public:
    static constexpr int kInitialSeconds = 300;
    static constexpr std::array<int, 6> kPresets = {1, 5, 10, 20, 30, 60};
    static constexpr std::string_view kEditingCaption = "Type a time like 27:30 or 1h 5m, then ↩";

    int seconds() const { return m_seconds; }
    bool isEditing() const { return m_editing; }
    const std::string& draft() const { return m_draft; }

    /// A click on the time: the draft starts as the clock text of the length.
    void beginEditing();
    /// The typed text.
    void setDraft(std::string text);
    /// Escape: typing ends and the draft is dropped.
    void cancelEditing();
    /// Return or loss of focus: typing ends and a positive typed length is taken (rounded to a
    /// whole second, at most 23:59:59); anything else keeps the length. Nothing when not typing.
    void commitDraft();

    /// Minus: the draft first, then a step down (60 s up to 5:00, else 300 s), never below a
    /// minute, nor below the length when that is already under a minute.
    void minus();
    /// Plus: the draft first, then a step up (60 s below 5:00, else 300 s), at most 23:59:59.
    void plus();
    /// A preset chip: the draft is dropped and the length becomes `minutes`.
    void pick(int minutes);
    /// The start chip: the draft first; the length to start.
    int startSeconds();

    /// The clock text of the length.
    std::string timeText() const;
    /// While typing kEditingCaption, else the length's words ("27 minutes 30 seconds").
    std::string caption() const;
    /// The selected preset: the length in minutes when it is whole minutes, else −1.
    int selectedMinutes() const;
    /// Whether the divider before preset `index` (1 … 5) shows: not when this preset or the one
    /// before it is selected.
    bool dividerVisible(std::size_t index) const;

private:
    int m_seconds = kInitialSeconds;
    bool m_editing = false;
    std::string m_draft;
};

} // namespace NotchCore
