/*
 * Picks which timer the page shows, builds its texts and holds the length being set up. TimerSetup
 * keeps the committed seconds apart from the typed draft, which reaches them only through
 * commitDraft(). The steps and startSeconds() call that first, so text still being typed counts.
 * Picking a preset or cancelling clears the editing flag instead, which makes a later commit do
 * nothing until beginEditing() sets it again.
 */
#include "NotchCore/TimerFaces.h"

#include "NotchCore/Durations.h"

#include <algorithm>

namespace NotchCore {

FaceChoice chooseFace(const std::vector<CountdownTimer>& timers, const std::optional<CountdownTimer>& ringing,
                      SteadyTime now)
{
    if (ringing)
        return {TimerFace::ringing, &*ringing, 0};
    if (timers.empty())
        return {};
    const CountdownTimer* first = &timers.front();
    for (const CountdownTimer& t : timers)
        if (t.remaining(now) < first->remaining(now))
            first = &t;
    return {TimerFace::running, first, static_cast<int>(timers.size()) - 1};
}

namespace TimerTexts {

std::string shownLabel(std::string_view label)
{
    // This is the ending TimerRules::timerLabel appends, so "5:00 timer" becomes "Timer"; the two
    // must change together.
    return label.ends_with(" timer") ? "Timer" : std::string(label);
}

std::string runningLabel(std::string_view label, int others)
{
    std::string out = shownLabel(label);
    if (others >= 1)
        out += " +" + std::to_string(others);
    return out;
}

std::string restartHelp(double total)
{
    return "Start " + Durations::clockText(total) + " again";
}

std::string_view pauseSymbol(bool running)
{
    return running ? "pause.fill" : "play.fill";
}

std::string_view pauseHelp(bool running)
{
    return running ? "Pause" : "Resume";
}

} // namespace TimerTexts

void TimerSetup::beginEditing()
{
    m_draft = Durations::clockText(m_seconds);
    m_editing = true;
}

void TimerSetup::setDraft(std::string text)
{
    m_draft = std::move(text);
}

void TimerSetup::cancelEditing()
{
    m_editing = false;
}

void TimerSetup::commitDraft()
{
    if (!m_editing)
        return;
    m_editing = false;
    if (const auto typed = Durations::typedSeconds(Durations::parse(m_draft)))
        m_seconds = *typed;
}

void TimerSetup::minus()
{
    commitDraft();
    const int step = m_seconds <= 300 ? 60 : 300;
    // At 330 the step leaves 30, which is raised to 60; at 45 the floor is 45 itself, so the
    // length stays.
    m_seconds = std::max(m_seconds - step, std::min(m_seconds, 60));
}

void TimerSetup::plus()
{
    commitDraft();
    const int step = m_seconds < 300 ? 60 : 300;
    m_seconds = std::min(m_seconds + step, Durations::kMaxSetupSeconds);
}

void TimerSetup::pick(int minutes)
{
    m_editing = false;
    // Clamped in minutes before multiplying, so a huge argument cannot overflow and the result is
    // still whole minutes.
    m_seconds = std::clamp(minutes, 1, Durations::kMaxSetupSeconds / 60) * 60;
}

int TimerSetup::startSeconds()
{
    commitDraft();
    return m_seconds;
}

std::string TimerSetup::timeText() const
{
    return Durations::clockText(m_seconds);
}

std::string TimerSetup::caption() const
{
    return m_editing ? std::string(kEditingCaption) : Durations::spokenText(m_seconds);
}

int TimerSetup::selectedMinutes() const
{
    // No preset equals -1, so a length such as 90 s leaves them all unselected.
    return m_seconds % 60 == 0 ? m_seconds / 60 : -1;
}

bool TimerSetup::dividerVisible(std::size_t index) const
{
    if (index == 0 || index >= kPresets.size())
        return false;
    const int selected = selectedMinutes();
    // With 10 minutes selected (index 2), the dividers at 2 and 3 are hidden.
    return kPresets[index] != selected && kPresets[index - 1] != selected;
}

} // namespace NotchCore
