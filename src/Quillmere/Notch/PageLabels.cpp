#include "Notch/PageLabels.h"

#include "Base/NotchPage.h"

namespace {
struct PageLabel {
    NotchPage page;
    const char* symbol;
    const char* title;
};
constexpr PageLabel kPageLabels[] = {
    {NotchPage::music, "music.note", "Music"},
    {NotchPage::timers, "clock.fill", "Timer"},
    {NotchPage::calendar, "calendar", "Calendar"},
    {NotchPage::agents, "sparkles", "Agents"},
    {NotchPage::files, "tray.fill", "Files"},
    {NotchPage::windows, "square.grid.2x2.fill", "Windows"},
    {NotchPage::stats, "gauge.with.dots.needle.50percent", "System"},
    {NotchPage::mirror, "camera.fill", "Camera"},
};

const PageLabel* labelOf(const QString& raw)
{
    const auto page = NotchPages::fromString(raw);
    for (const PageLabel& l : kPageLabels) {
        if (page && l.page == *page)
            return &l;
    }
    return nullptr;
}
} // namespace

QString PageLabels::title(const QString& page)
{
    const PageLabel* l = labelOf(page);
    return l ? QString::fromLatin1(l->title) : QString();
}

QString PageLabels::symbol(const QString& page)
{
    const PageLabel* l = labelOf(page);
    return l ? QString::fromLatin1(l->symbol) : QString();
}
