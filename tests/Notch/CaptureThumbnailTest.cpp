/*
 * Writes small videos, pictures and unreadable files to a temporary folder and checks the
 * thumbnails made from them. CaptureWatcher::makeThumbnail is called directly for size, colour and
 * turning, while CaptureWatcher::thumbnail does the work on another thread and hands the image
 * back. CaptureThumbLoader is then tested for what it shows while a load is pending, after its url
 * is replaced and when it is deleted early. Those results arrive through the event loop, so the
 * tests have to run it before they look.
 */
#include "Features/Alerts/CaptureWatcher.h"
#include "Notch/CaptureThumbLoader.h"
#include "Platform/VideoFrame.h"

#include "VideoFixture.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

extern "C" {
#include <libavutil/display.h>
}

namespace {

const QColor kRed(230, 20, 20);
const QColor kBlue(20, 40, 230);
const QColor kGreen(20, 200, 60);

// The default tolerance allows for the colour shift of video coding; pictures saved as PNG are
// compared with 0.
bool near(const QColor& a, const QColor& b, int tolerance = 24)
{
    return Testing::near(a, b, tolerance);
}

// The colour at a point given as fractions of the image's size.
QColor at(const QImage& image, double x, double y)
{
    // Scaling by the size less one keeps a fraction of 1 on the last pixel instead of one past it.
    return image.pixelColor(int(x * (image.width() - 1)), int(y * (image.height() - 1)));
}

// Owns the temporary folder, which is removed together with its files when this object goes. It
// therefore has to live until the loads that read from it have ended.
class Media {
public:
    // Failures are recorded with EXPECT because the fatal ASSERT form cannot be used in a function
    // that returns a value. The path is returned even if writing failed.
    QString video(const QString& name, QSize size, double rotation = 0)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        EXPECT_TRUE(Testing::writeVideo(path, size, kRed, kBlue, rotation, &error)) << error.toStdString();
        return path;
    }
    QString image(const QString& name, const QColor& colour, QSize size = {90, 60})
    {
        const QString path = m_dir.filePath(name);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(path));
        return path;
    }
    // The file object closes on return, so the content is written out before a caller opens the
    // path.
    QString bytes(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // Names a place in the folder without creating anything there, which is how the missing-file
    // cases get their paths.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

TEST(CaptureThumbnail, AVideoGivesItsFirstFrameTurnedAndFitted)
{
    struct Case {
        const char* name;
        QSize size;
        double rotation; // clockwise degrees of the display matrix
        QSize expected;
        // Colours at the middle of the left and right halves, then of the top and bottom halves.
        QColor left, right, top, bottom;
    };
    // Frames are fitted into 160 by 160 but not enlarged: 480 x 96 shrinks to a third, while 64 x
    // 32 stays. A quarter turn swaps the sides first, so 320 x 160 becomes 160 x 320 and then 80 x
    // 160. Clockwise, the red left half ends up on top.
    const Case cases[] = {
        {"small.mp4", {64, 32}, 0, {64, 32}, kRed, kBlue, {}, {}},
        {"large.mp4", {320, 240}, 0, {160, 120}, kRed, kBlue, {}, {}},
        {"wide.mp4", {480, 96}, 0, {160, 32}, kRed, kBlue, {}, {}},
        {"quarter.mp4", {320, 160}, 90, {80, 160}, {}, {}, kRed, kBlue},
        {"half.mp4", {320, 160}, 180, {160, 80}, kBlue, kRed, {}, {}},
        {"three.mp4", {320, 160}, -90, {80, 160}, {}, {}, kBlue, kRed},
    };
    Media media;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image =
            CaptureWatcher::makeThumbnail(QUrl::fromLocalFile(media.video(c.name, c.size, c.rotation)), true);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.expected);
        // A colour left as {} is invalid, and that tells the loop to compare top and bottom
        // instead of left and right.
        if (c.left.isValid()) {
            EXPECT_TRUE(near(at(image, 0.25, 0.5), c.left)) << at(image, 0.25, 0.5).name().toStdString();
            EXPECT_TRUE(near(at(image, 0.75, 0.5), c.right)) << at(image, 0.75, 0.5).name().toStdString();
        } else {
            EXPECT_TRUE(near(at(image, 0.5, 0.25), c.top)) << at(image, 0.5, 0.25).name().toStdString();
            EXPECT_TRUE(near(at(image, 0.5, 0.75), c.bottom)) << at(image, 0.5, 0.75).name().toStdString();
        }
    }
}

TEST(CaptureThumbnail, DisplayMatrixGivesTheClockwiseTurn)
{
    EXPECT_EQ(Platform::VideoFrame::rotation(nullptr), 0);
    const struct {
        double set;
        double clockwise;
    } cases[] = {{0, 0}, {90, 90}, {-90, 270}, {180, 180}, {270, 270}, {450, 90}, {45, 45}};
    // Turns are brought into one circle: 450 becomes 90 and -90 becomes 270. The matrix holds
    // fixed-point integers, so the result is compared with a small tolerance.
    for (const auto& c : cases) {
        int32_t matrix[9];
        av_display_rotation_set(matrix, c.set);
        EXPECT_NEAR(Platform::VideoFrame::rotation(matrix), c.clockwise, 1e-6) << c.set;
    }
}

TEST(CaptureThumbnail, AnImageFileGivesItsPicture)
{
    Media media;
    const QImage image = CaptureWatcher::makeThumbnail(QUrl::fromLocalFile(media.image("shot.png", kGreen)), false);
    ASSERT_FALSE(image.isNull());
    // The picture already fits, so it keeps its own size.
    EXPECT_EQ(image.size(), QSize(90, 60));
    EXPECT_TRUE(near(image.pixelColor(45, 30), kGreen, 0));
}

TEST(CaptureThumbnail, WhatCannotBeReadGivesNone)
{
    Media media;
    // The bytes come from a formula rather than a random source, so a failure can be repeated
    // exactly.
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise.append(char((i * 7919 + 13) % 251));
    const struct {
        const char* what;
        QUrl url;
        bool video;
    } cases[] = {
        {"noise as a video", QUrl::fromLocalFile(media.bytes("noise.mov", noise)), true},
        {"noise as an image", QUrl::fromLocalFile(media.bytes("noise.png", noise)), false},
        {"text as a video", QUrl::fromLocalFile(media.bytes("notes.mp4", "not a video at all\n")), true},
        {"empty image", QUrl::fromLocalFile(media.bytes("empty.png", {})), false},
        {"missing video", QUrl::fromLocalFile(media.path("gone.mov")), true},
        {"missing image", QUrl::fromLocalFile(media.path("gone.png")), false},
        {"not a local file", QUrl("https://example.com/shot.png"), false},
        {"no url", QUrl(), true},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(CaptureWatcher::makeThumbnail(c.url, c.video).isNull()) << c.what;
}

TEST(CaptureThumbnail, WorkRunsOffTheGuiThreadAndTheResultComesBackToIt)
{
    Media media;
    const QUrl url = QUrl::fromLocalFile(media.video("clip.mp4", {64, 32}));
    // Ties the continuation to this thread: the result is delivered where this object lives, not
    // on the worker.
    QObject context;
    QThread* delivered = nullptr;
    QImage result;
    CaptureWatcher::thumbnail(url, true).then(&context, [&](const QImage& image) {
        delivered = QThread::currentThread();
        result = image;
    });
    // Waiting this way keeps the event loop running, without which the result would not be
    // delivered. The thread pointer doubles as the sign that it has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered != nullptr; }, 10000));
    EXPECT_EQ(delivered, QThread::currentThread());
    EXPECT_EQ(result.size(), QSize(64, 32));
}

// Waits until every thumbnail started so far has finished and its result has been handed over.
void settle()
{
    // The order matters: workers must finish first so that their results are already queued, and
    // the next two calls then deliver what is queued on this thread.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

TEST(CaptureThumbLoader, ANewUrlKeepsThePictureUntilItsOwnLoadEnds)
{
    Media media;
    CaptureThumbLoader loader;
    QSignalSpy loaded(&loader, &CaptureThumbLoader::loaded);
    loader.setUrl(QUrl::fromLocalFile(media.image("a.png", kGreen)));
    ASSERT_TRUE(loaded.wait(10000));
    ASSERT_TRUE(loader.hasImage());
    EXPECT_TRUE(near(loader.image().pixelColor(1, 1), kGreen, 0));

    // Even a load that has already finished is handed on from the event loop, never inside setUrl.
    QThreadPool::globalInstance()->waitForDone();
    loader.setUrl(QUrl::fromLocalFile(media.path("missing.png")));
    // The count is still 1 right after setUrl, and the old picture stays so that the view does not
    // go blank during the load.
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_TRUE(loader.hasImage());
    ASSERT_TRUE(loaded.wait(10000));
    // A failed load also emits loaded, and it is at that moment that the old picture is dropped.
    EXPECT_FALSE(loader.hasImage());

    loader.setVideo(true);
    loader.setUrl(QUrl::fromLocalFile(media.video("clip.mp4", {64, 32})));
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(loader.image().size(), QSize(64, 32));
}

TEST(CaptureThumbLoader, AResultForAReplacedUrlIsDropped)
{
    Media media;
    const QUrl video = QUrl::fromLocalFile(media.video("clip.mp4", {320, 240}));
    const QUrl image = QUrl::fromLocalFile(media.image("b.png", kGreen));
    CaptureThumbLoader loader;
    QSignalSpy loaded(&loader, &CaptureThumbLoader::loaded);
    // The video flag is set before the url, so that the load starts with the right kind of reader.
    loader.setVideo(true);
    loader.setUrl(video);
    loader.setVideo(false);
    loader.setUrl(image);
    settle();
    // Two loads were started, yet one signal is expected. The size tells which result was kept:
    // the video would have given 160 x 120.
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(loader.image().size(), QSize(90, 60));
}

TEST(CaptureThumbLoader, ALoaderGoneBeforeItsResultIsLeftAlone)
{
    Media media;
    const QUrl video = QUrl::fromLocalFile(media.video("clip.mp4", {320, 240}));
    for (int i = 0; i < 4; ++i) {
        auto* loader = new CaptureThumbLoader;
        loader->setVideo(true);
        loader->setUrl(video);
        // The loader goes away while its video may still be being decoded, so the result can come
        // in with nobody left to receive it.
        delete loader;
    }
    // A late result would be delivered here. The test passes by getting beyond this call, as there
    // is no value left to compare.
    settle();
    SUCCEED();
}

} // namespace
