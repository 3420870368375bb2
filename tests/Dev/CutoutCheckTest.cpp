/*
 * Compares the check's wording, rounding and order with fixed expectations, using plain rectangles
 * and no window. Named probe rectangles and a cut-out go into outcome, which gives one line and a
 * clear flag; report puts a heading and a tally above such lines. Lines are compared whole, so a
 * change of spacing fails too.
 */
#include "Dev/CutoutCheck.h"

#include <gtest/gtest.h>

namespace {

// The 185 × 32 cut-out in the middle of the 800-pt strip: x from 307.5 to 492.5.
const QRectF kCutout(307.5, 0, 185, 32);

struct LineCase {
    const char* what;
    // Iterated in key order, so band-dots precedes band-title in the expected line although it is
    // listed second.
    QMap<QString, QRectF> probes;
    const char* line;
    bool clear;
};

TEST(CutoutCheck, CaseLines)
{
    // Gaps are rounded last: 307.5 - 300 = 7.5 gives 8, and an overlap of 330 - 307.5 = 22.5 gives
    // 23. For "low" the gap is taken from the right edge, 350 - 492.5 = -142.5, hence -143.
    const LineCase cases[] = {
        {"left of the cut-out gives the gap to its left edge, right of it the gap from its right edge",
         {{"band-title", QRectF(100, 10, 200, 20)}, {"band-dots", QRectF(500.6, 12, 40, 8)}},
         "OK    c (472 wide): band-dots 8 pt clear, band-title 8 pt clear",
         true},
        {"a probe reaching in reports the depth of the overlap",
         {{"closed-leading", QRectF(250, 6, 80, 20)}, {"closed-trailing", QRectF(500, 6, 40, 20)}},
         "UNDER c (472 wide): closed-leading reaches 23 pt under the camera",
         false},
        {"half points round away from zero",
         {{"a", QRectF(300, 0, 10, 10)}},
         "UNDER c (472 wide): a reaches 3 pt under the camera",
         false},
        {"a probe 0.5 pt wide or narrower is never under",
         {{"thin", QRectF(400, 0, 0.5, 20)}},
         "OK    c (472 wide): thin -93 pt clear",
         true},
        {"below the cut-out is not under; its clearance is negative",
         {{"low", QRectF(350, 40, 50, 10)}},
         "OK    c (472 wide): low -143 pt clear",
         true},
        {"no probe at all is not clear: nothing was measured", {}, "NO PROBES c (472 wide)", false},
    };
    for (const LineCase& c : cases) {
        const CutoutCheck::Outcome outcome = CutoutCheck::outcome("c", 472, c.probes, kCutout);
        EXPECT_EQ(outcome.line, QString::fromUtf8(c.line)) << c.what;
        EXPECT_EQ(outcome.clear, c.clear) << c.what;
    }
}

TEST(CutoutCheck, ReportCountsOnlyClearCases)
{
    // The size is cut to whole points, not rounded: 185.9 prints as 185. A case without probes
    // still counts in the total of 3.
    const QStringList lines = CutoutCheck::report(QSizeF(185.9, 32.4), 8,
                                                  {{"OK    a (10 wide): ", true},
                                                   {"UNDER b (10 wide): x reaches 3 pt under the camera", false},
                                                   {"NO PROBES c (10 wide)", false}});
    EXPECT_EQ(lines,
              QStringList({"Notch 185 × 32 pt · 8 pages", "1 of 3 clear of the notch", "", "OK    a (10 wide): ",
                           "UNDER b (10 wide): x reaches 3 pt under the camera", "NO PROBES c (10 wide)"}));
}

TEST(CutoutCheck, CasesComeInReportOrder)
{
    const QStringList names = CutoutCheck::caseNames();
    // Stops here on a wrong count, since at() below must not be given an index past the end.
    ASSERT_EQ(names.size(), 30);
    EXPECT_EQ(names.mid(0, 11),
              QStringList({"open-music", "open-music-lyrics", "open-timers", "open-timers-running", "open-calendar",
                           "open-agents", "open-files", "open-windows", "open-stats", "open-mirror", "open-search"}));
    EXPECT_EQ(names.at(11), "closed-unlocked");
    EXPECT_EQ(names.at(26), "closed-capture");
    EXPECT_EQ(names.mid(27), QStringList({"closed-music", "closed-event", "closed-agent-widest"}));
}

} // namespace
