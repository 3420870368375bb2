/*
 * Renders the notch offscreen in a fixed list of states and checks whether any probed element lies
 * under the camera cutout. For each case, run() sets up a new NotchState, measure() draws it and
 * returns the probe frames, and outcome() turns these into a line and a verdict. The pictures and
 * a report.txt end up in one folder. Nothing is shared between cases but the context and the base
 * size.
 */
#include "Dev/CutoutCheck.h"

#include "Base/NotchToast.h"
#include "Base/Prefs.h"
#include "Design/NotchProbeKey.h"
#include "Dev/OffscreenRender.h"
#include "Features/Agents/AgentPhase.h"
#include "Notch/BandWidths.h"
#include "Notch/NotchState.h"
#include "Platform/AtomicFile.h"
#include "Platform/Log.h"

#include <QDir>
#include <QQuickItem>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// In points, and used twice by outcome(): narrower frames are ignored, and so are overlaps up to
// this width. An overlap of 0.6 counts and is printed as 1 pt.
constexpr double kMinWidth = 0.5;
const QUrl kHarness(QStringLiteral("qrc:/qt/qml/Quillmere/Dev/CutoutHarness.qml"));

// Half points round away from zero.
QString points(double value)
{
    return QString::number(qint64(std::round(value)));
}

// One state to check. The name is used in the report and as the file name of the picture, so it
// must be unique, or a later case overwrites an earlier picture.
struct Case {
    QString name;
    // What the harness draws inside the notch: "band", "search", "closed" or "agent".
    QString content;
    // Called by run() on a new state, long after cases() has returned, so it must hold its values
    // by copy.
    std::function<void(NotchState&)> setUp;
};

QList<std::pair<QString, NotchToast>> toasts()
{
    const QString studio = QStringLiteral("Studio Display");
    const QString airpods = QStringLiteral("AirPods Pro");
    const QString symbol = QStringLiteral("airpodspro");
    return {
        {QStringLiteral("unlocked"), NotchToast::unlocked()},
        {QStringLiteral("battery"), NotchToast::battery(20)},
        {QStringLiteral("charging"), NotchToast::charging(64)},
        {QStringLiteral("fully-charged"), NotchToast::fullyCharged()},
        {QStringLiteral("low-power"), NotchToast::lowPower(true)},
        {QStringLiteral("bt-airpods"), NotchToast::bluetooth(airpods, symbol, true, 82)},
        {QStringLiteral("bt-disconnected"), NotchToast::bluetooth(airpods, symbol, false, std::nullopt)},
        {QStringLiteral("capslock"), NotchToast::capsLock(true)},
        {QStringLiteral("volume"), NotchToast::level(NotchToast::LevelKind::volume, 0.6, false)},
        {QStringLiteral("online"), NotchToast::network(true, true)},
        {QStringLiteral("offline"), NotchToast::network(false, true)},
        {QStringLiteral("display"), NotchToast::display(studio, true)},
        {QStringLiteral("display-off"), NotchToast::display(studio, false)},
        {QStringLiteral("silent"), NotchToast::silent(true)},
        {QStringLiteral("sound-on"), NotchToast::silent(false)},
        {QStringLiteral("capture"),
         NotchToast::capture(QUrl::fromLocalFile(QStringLiteral("/nonexistent.png")), false)},
    };
}

// The measurer may be null when just the names are wanted; the ear widths are then not set.
// Otherwise the set-up functions keep the pointer, so it must live until the last of them has run.
QList<Case> cases(const Platform::TextMeasurer* measurer)
{
    QList<Case> out;
    // Makes a set-up function for an open page; the inner lambda copies the page and both flags.
    const auto open = [](NotchPage page, bool running, bool lyrics) {
        return [=](NotchState& s) {
            s.go(page);
            s.setIsOpen(true);
            s.setContentVisible(true);
            s.setTimerRunning(running);
            s.setLyricsOpen(lyrics);
            s.setWindowPresetCount(0);
        };
    };
    for (NotchPage page : NotchPages::allCases()) {
        const QString name = QStringLiteral("open-") + NotchPages::toString(page);
        out.append({name, QStringLiteral("band"), open(page, false, false)});
        // The music and timers pages get a second case, as their lyrics and running timer are
        // states of their own.
        if (page == NotchPage::music)
            out.append({name + QStringLiteral("-lyrics"), QStringLiteral("band"), open(page, false, true)});
        if (page == NotchPage::timers)
            out.append({name + QStringLiteral("-running"), QStringLiteral("band"), open(page, true, false)});
    }
    out.append({QStringLiteral("open-search"), QStringLiteral("search"), [](NotchState& s) {
                    s.setSearching(true);
                    s.setIsOpen(true);
                    s.setContentVisible(true);
                }});
    for (const auto& [name, toast] : toasts()) {
        // The list from toasts() is gone by the time the set-up runs, so the lambda captures this
        // copy.
        const NotchToast shown = toast;
        out.append({QStringLiteral("closed-") + name, QStringLiteral("closed"), [=](NotchState& s) {
                        s.setToast(shown);
                        s.setClosed(NotchState::Closed::toast);
                        if (measurer)
                            s.setEarOverride(BandWidths::toastEar(shown, *measurer));
                    }});
    }
    out.append({QStringLiteral("closed-music"), QStringLiteral("closed"),
                [](NotchState& s) { s.setClosed(NotchState::Closed::music); }});
    out.append({QStringLiteral("closed-event"), QStringLiteral("closed"),
                [](NotchState& s) { s.setClosed(NotchState::Closed::event); }});
    out.append({QStringLiteral("closed-agent-widest"), QStringLiteral("agent"), [=](NotchState& s) {
                    s.setClosed(NotchState::Closed::agent);
                    if (measurer)
                        s.setEarOverride(BandWidths::agentEar(AgentPhases::label(AgentPhase::waiting), *measurer));
                }});
    return out;
}

} // namespace

QStringList CutoutCheck::caseNames()
{
    QStringList names;
    // Null is enough here, since no set-up function is called.
    for (const Case& c : cases(nullptr))
        names.append(c.name);
    return names;
}

CutoutCheck::Outcome CutoutCheck::outcome(const QString& name, int width, const QMap<QString, QRectF>& probes,
                                          const QRectF& cutout)
{
    const QString head = name + QStringLiteral(" (") + QString::number(width) + QStringLiteral(" wide)");
    // No probes means that nothing was measured, for example because the harness did not load.
    // That counts as a failure, or a broken render would pass as clear.
    if (probes.isEmpty())
        return {QStringLiteral("NO PROBES ") + head, false};
    QStringList under;
    // The overlap is that of the two rectangles, so a frame wholly above or below the cutout has
    // none. With a cutout from 100 to 285, a frame from 280 to 300 at the same height reaches 5 pt
    // under it.
    for (auto it = probes.cbegin(); it != probes.cend(); ++it) {
        const QRectF frame = it.value();
        const QRectF common = frame.intersected(cutout);
        if (frame.width() > kMinWidth && common.width() > kMinWidth)
            under.append(it.key() + QStringLiteral(" reaches ") + points(common.width())
                         + QStringLiteral(" pt under the camera"));
    }
    if (!under.isEmpty())
        return {QStringLiteral("UNDER ") + head + QStringLiteral(": ") + under.join(QStringLiteral(", ")), false};
    QStringList clear;
    // QMap iterates in name order.
    for (auto it = probes.cbegin(); it != probes.cend(); ++it) {
        const QRectF frame = it.value();
        // Measures from the side on which the frame lies: with the cutout from 100 to 285, a frame
        // ending at 92 and one starting at 293 are both 8 pt clear.
        const double gap =
            cutout.left() >= frame.right() ? cutout.left() - frame.right() : frame.left() - cutout.right();
        clear.append(it.key() + QLatin1Char(' ') + points(gap) + QStringLiteral(" pt clear"));
    }
    return {QStringLiteral("OK    ") + head + QStringLiteral(": ") + clear.join(QStringLiteral(", ")), true};
}

// Puts the base size, the page count and the number of clear cases first, then a blank line and
// the outcomes in the order given.
QStringList CutoutCheck::report(QSizeF base, int pages, const QList<Outcome>& outcomes)
{
    const auto clear = std::count_if(outcomes.cbegin(), outcomes.cend(), [](const Outcome& o) { return o.clear; });
    QStringList lines{
        QStringLiteral("Notch %1 × %2 pt · %3 pages").arg(qint64(base.width())).arg(qint64(base.height())).arg(pages),
        QStringLiteral("%1 of %2 clear of the notch").arg(clear).arg(outcomes.size()), QString()};
    for (const Outcome& o : outcomes)
        lines.append(o.line);
    return lines;
}

// The harness gets a plain pointer to `state`, which must therefore outlive the view; the view
// ends with this call.
QMap<QString, QRectF> CutoutCheck::measure(QQmlEngine& engine, NotchState& state, const QString& content, QSizeF base,
                                           const QString& imagePath)
{
    const double height = state.isOpen() ? 60 : 110;
    OffscreenRender::View view = OffscreenRender::make(engine, kHarness,
                                                       {{QStringLiteral("notch"), QVariant::fromValue(&state)},
                                                        {QStringLiteral("content"), content},
                                                        {QStringLiteral("cutout"), cutout(base)},
                                                        {QStringLiteral("base"), base}},
                                                       QSizeF(kStripWidth, height));
    // The empty map becomes a "NO PROBES" line in outcome(), so a harness that fails to load shows
    // in the report.
    if (!view.item)
        return {};
    auto* key = view.item->property("probeKey").value<NotchProbeKey*>();
    // The first frame is drawn for its effect on the probes and its image is dropped; the short
    // spin lets pending events run before the second.
    OffscreenRender::render(*view.window);
    OffscreenRender::spin(0.05);
    // The second frame draws the outline in the colour of what the probes found.
    OffscreenRender::writePng(OffscreenRender::render(*view.window), imagePath);
    // Read after both frames, so the map holds the latest frames the probes have reported.
    return key ? key->value() : QMap<QString, QRectF>();
}

void CutoutCheck::run(const QUrl& dir, const Context& context)
{
    const QString folder = dir.toLocalFile();
    QDir().mkpath(folder);
    const QSizeF base = OffscreenRender::baseSize(context.manager, kFallbackBase);

    QList<Outcome> outcomes;
    for (const Case& c : cases(&context.measurer)) {
        // A new state for each case, so that no toast, page or ear width carries over from the one
        // before.
        NotchState state(NotchState::Style::notch, base, 0, 0, context.prefs);
        c.setUp(state);
        const QMap<QString, QRectF> probes = measure(context.engine, state, c.content, base,
                                                     folder + QLatin1Char('/') + c.name + QStringLiteral(".png"));
        // This width goes into the text of the report line and has no part in the verdict.
        const double notchWidth = state.isOpen() ? state.openSize().width() - 28 : state.closedSize().width();
        outcomes.append(outcome(c.name, int(notchWidth), probes, cutout(base)));
    }

    const QStringList lines = report(base, int(context.prefs.pages().size()), outcomes);
    Platform::AtomicFile::write(folder + QStringLiteral("/report.txt"), lines.join(QLatin1Char('\n')).toUtf8());
    const auto clear = std::count_if(outcomes.cbegin(), outcomes.cend(), [](const Outcome& o) { return o.clear; });
    Log::info(QStringLiteral("Notch-area check: %1 of %2 clear → %3")
                  .arg(clear)
                  .arg(outcomes.size())
                  .arg(Log::escaped(folder)));
}
