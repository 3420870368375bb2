/*
 * Checks how named probe rectangles are tested against the camera cut-out, when the resulting list
 * is logged, and when reported probes are passed on. NotchProbeKey gathers the reports and
 * CutoutHits compares rectangles with the cut-out; the tests drive the two separately. The log
 * tests count lines before and after a change, so only the differences matter.
 */
#include "Design/NotchProbeKey.h"
#include "Notch/CutoutHits.h"
#include "Platform/Log.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// Spans 307.5 to 492.5 across and 0 to 32 down, which the overlaps below are worked out from.
const QRectF kCutout(307.5, 0, 185, 32);

QStringList namesOf(const QList<CutoutHits::Hit>& hits)
{
    QStringList out;
    for (const auto& h : hits)
        out.append(h.name);
    return out;
}

int areaLines(const Log& log)
{
    // Lets queued events run first, so a line that is written through the event loop is counted
    // too.
    QCoreApplication::processEvents();
    int n = 0;
    for (const QString& line : log.lines())
        n += line.contains(QStringLiteral("Notch area: "));
    return n;
}

TEST(CutoutOutline, HitsAreProbesReachingMoreThanHalfAPointUnderTheCutout)
{
    struct Case {
        const char* name;
        QRectF probe;
        bool hit;
    };
    const Case cases[] = {
        {"half a point wide", {400, 0, 0.5, 10}, false},      {"0.6 wide, 0.6 over", {307.5 - 0.0, 0, 0.6, 10}, true},
        {"0.4 over the left edge", {300, 0, 7.9, 10}, false}, {"10 over, 1 high", {297.5, 31, 20, 1}, true},
        {"below the cut-out", {320, 40, 50, 10}, false},      {"beside it", {100, 0, 150, 30}, false},
    };
    for (const Case& c : cases) {
        const auto hits = CutoutHits::hits(kCutout, {{c.name, c.probe}});
        EXPECT_EQ(!hits.isEmpty(), c.hit) << c.name;
    }
    // The title is passed first but the dots come first in the result. Rectangles are cut to the
    // cut-out: the dots keep 480 to 492.5, the title 307.5 to 330.
    const auto hits =
        CutoutHits::hits(kCutout, {{"band-title", QRectF(290, 10, 40, 20)}, {"band-dots", QRectF(480, 10, 40, 20)}});
    EXPECT_EQ(namesOf(hits), QStringList({"band-dots", "band-title"}));
    EXPECT_EQ(hits.at(0).rect, QRectF(480, 10, 12.5, 20));
    EXPECT_EQ(hits.at(1).rect, QRectF(307.5, 10, 22.5, 20));
}

TEST(CutoutOutline, LogsEachNewNonEmptyListOnceButNotTheFirstLook)
{
    Log log{nullptr};
    CutoutHits model;
    const QVariantMap under{{"band-dots", QRectF(480, 10, 40, 20)}, {"band-title", QRectF(290, 10, 40, 20)}};
    const int before = areaLines(log);
    model.classBegin(); // made by QML
    model.setCutout(kCutout);
    model.setProbes(under);
    model.componentComplete(); // the first look
    EXPECT_EQ(areaLines(log), before);
    model.setProbes({});
    model.setProbes(under);
    EXPECT_EQ(areaLines(log), before + 1);
    EXPECT_TRUE(log.lines().last().endsWith("Notch area: band-dots, band-title reaches under the camera"));
    QVariantMap moved = under;
    moved["band-dots"] = QRectF(481, 10, 40, 20); // same names
    // The dots now overlap by 11.5 instead of 12.5, but the names are the same, so nothing is
    // logged. Otherwise a moving band would fill the log.
    model.setProbes(moved);
    EXPECT_EQ(areaLines(log), before + 1);
    EXPECT_TRUE(model.any());
    model.setProbes({});
    EXPECT_FALSE(model.any());
    EXPECT_EQ(areaLines(log), before + 1);
}

// If one name is reported twice, the later rectangle wins. A report made while not collecting is
// kept but not shown until collecting starts, hence two probes below; after it stops, the last
// shown values stay.
TEST(CutoutOutline, ProbesFollowTheReportsOnlyWhileCollecting)
{
    EXPECT_EQ(NotchProbeKey::reduce({{"a", QRectF(0, 0, 1, 1)}, {"a", QRectF(5, 5, 2, 2)}}).value("a"),
              QRectF(5, 5, 2, 2));
    NotchProbeKey key;
    key.report("band-title", QRectF(1, 2, 3, 4));
    EXPECT_TRUE(key.probes().isEmpty());
    key.setCollecting(true);
    key.report("band-dots", QRectF(5, 6, 7, 8));
    EXPECT_EQ(key.probes().size(), 2);
    key.setCollecting(false);
    key.report("band-dots", QRectF(9, 9, 9, 9));
    EXPECT_EQ(key.probes().value("band-dots"), QRectF(5, 6, 7, 8));
}

} // namespace
