#include "Dev/CutoutCheck.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Music/MusicController.h"
#include "Features/Timers/TimerStore.h"
#include "Notch/NotchState.h"
#include "Platform/Log.h"
#include "Platform/TextMeasurer.h"

#include "FakeSoundPlayer.h"
#include "LogCount.h"
#include "ViewHarness.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace {

// The check run as the program runs it, over the views of one engine with the stores the
// closed band reads; pictures are kept under build/shots/notchcheck.
struct CutoutCheckX11 : ::testing::Test {
    Log log{nullptr};
    Platform::SystemClock clock;
    Testing::ViewHarness harness{{800, 110}, QStringLiteral("notchcheck")};
    Testing::FakeSoundPlayer sounds;
    AgentStore agents{clock, sounds, harness.prefs()};
    TimerStore timers{clock};
    MusicController music{clock};
    Platform::QtTextMeasurer measurer;
    QString folder = QFileInfo(harness.shotPath(QStringLiteral("x"))).absolutePath();

    void SetUp() override
    {
        harness.provide(agents);
        harness.provide(timers);
        harness.provide(music);
    }
};

TEST_F(CutoutCheckX11, WritesTheReportAndOnePicturePerCase)
{
    QFile::remove(folder + "/report.txt");
    CutoutCheck::run(QUrl::fromLocalFile(folder), {harness.engine(), harness.prefs(), nullptr, measurer});

    // Rendered with OpenGL, not the software scene graph, so the notch's effects show.
    EXPECT_EQ(QQuickWindow::graphicsApi(), QSGRendererInterface::OpenGL);

    QFile file(folder + "/report.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.endsWith('\n'));
    const QStringList lines = QString::fromUtf8(text).split('\n');
    const QStringList names = CutoutCheck::caseNames();
    ASSERT_EQ(lines.size(), 33);
    EXPECT_EQ(lines.at(0), "Notch 185 × 32 pt · 8 pages");
    EXPECT_TRUE(lines.at(2).isEmpty());

    int clear = 0;
    for (int i = 0; i < names.size(); ++i) {
        const QString& line = lines.at(3 + i);
        const bool open = names.at(i).startsWith("open-");
        SCOPED_TRACE(line.toStdString());
        // Every case's views reported where they are.
        EXPECT_TRUE(line.startsWith("OK    " + names.at(i) + " (") || line.startsWith("UNDER " + names.at(i) + " ("));
        EXPECT_TRUE(line.contains(open ? "band-" : "closed-leading") || names.at(i) == "open-search");
        clear += line.startsWith("OK") ? 1 : 0;

        const QImage image(folder + "/" + names.at(i) + ".png");
        EXPECT_EQ(image.size(), QSize(800, open ? 60 : 110));
        // The grey strip, and the notch's black body under the middle of the cut-out.
        EXPECT_TRUE(Testing::near(image.pixelColor(5, 5), QColor::fromRgbF(0.55f, 0.55f, 0.55f), 3));
        EXPECT_EQ(image.pixelColor(400, 2).alpha(), 255);
    }
    EXPECT_EQ(lines.at(1), QString("%1 of 30 clear of the notch").arg(clear));
    EXPECT_EQ(Testing::logCount(log, QString("Notch-area check: %1 of 30 clear → %2").arg(clear).arg(folder)), 1);
}

TEST_F(CutoutCheckX11, ATextWiderThanItsSideReachesUnderByItsOverflow)
{
    // An agent band whose side area is far narrower than "Needs input" beside its glyph.
    const QSizeF base = CutoutCheck::kFallbackBase;
    NotchState state(NotchState::Style::notch, base, 0, 0, harness.prefs());
    state.setClosed(NotchState::Closed::agent);
    state.setEarOverride(42);
    const QMap<QString, QRectF> probes =
        CutoutCheck::measure(harness.engine(), state, "agent", base, folder + "/fixture-narrow-agent.png");

    ASSERT_TRUE(probes.contains("closed-leading"));
    const QRectF leading = probes.value("closed-leading");
    const QRectF cutout = CutoutCheck::cutout(base);
    // The leading side starts at the outer edge of its 36-pt cell and runs on into the gap.
    EXPECT_NEAR(cutout.left() - leading.left(), 36, 0.5);
    const qint64 depth = qRound64(leading.width() - 36);
    ASSERT_GT(depth, 20);

    const CutoutCheck::Outcome outcome = CutoutCheck::outcome("narrow", 300, probes, cutout);
    EXPECT_FALSE(outcome.clear);
    EXPECT_EQ(outcome.line,
              QString("UNDER narrow (300 wide): closed-leading reaches %1 pt under the camera").arg(depth));

    const QImage image(folder + "/fixture-narrow-agent.png");
    ASSERT_FALSE(image.isNull());
    // The outline turns red, with a red bar below the part under the camera.
    const int barY = int(cutout.bottom()) + 2;
    EXPECT_TRUE(Testing::near(image.pixelColor(int(cutout.left()) + 3, barY), QColor(Qt::red), 60));
}

} // namespace
