/*
 * Checks which picture a file gets: a matching entry in the thumbnail cache, else the image
 * itself, else an icon from the theme, else the style's own icon. Each test has a temporary folder
 * for its files and its cache, and ask() turns the callback into a returned answer. Cache entries,
 * images and icons are filled with plain colours, so the colour of an answer tells its source. The
 * last test covers requests that are replaced, whose asker is gone, or that name no local file.
 */
#include "Platform/XdgFileThumbnails.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using Platform::FilePicture;
using Platform::XdgFileThumbnails;

constexpr int kWaitMs = 10000;
// The box a picture must fit into, not its exact size: a wide picture fills the width and stays
// lower.
const QSize kTile(192, 192);

// The URI as the desktop writes it, made here independently of the code under test.
QString desktopUri(const QString& path)
{
    // Leaves the listed characters as they are and encodes the rest, so ";" becomes "%3B". QUrl
    // keeps ";" unencoded, and a cache name hashed from its spelling therefore differs.
    return QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/!$&'()*+,:=@"));
}

// Samples the middle, away from edges that scaling may blend.
QColor centre(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class FileThumbnails : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The cache folder is not made here, so tests that write no entry also run without one.
        QDir().mkpath(files());
    }

    QString files() const { return m_dir.path() + "/files"; }
    QString cache() const { return m_dir.path() + "/thumbnails"; }

    QString writeFile(const QString& name, const QByteArray& bytes = "some bytes")
    {
        // The file is closed on return, so its modification time is settled before a caller reads
        // it. Writing the same name again replaces the content.
        const QString path = files() + "/" + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // A cache entry of `colour` under `flavour`, named by `nameUri` and claiming `uri` and
    // `mtime` (no stamp at all when absent).
    void writeEntry(const QString& flavour, const QString& nameUri, const QString& uri, std::optional<qint64> mtime,
                    const QColor& colour)
    {
        QDir().mkpath(cache() + "/" + flavour);
        // Wider than the 192 pixels of the tile, so an answer that fits has been scaled.
        QImage image(256, 128, QImage::Format_ARGB32);
        image.fill(colour);
        // Text keys end up in the PNG only if they are set before the image is saved.
        image.setText("Thumb::URI", uri);
        if (mtime)
            image.setText("Thumb::MTime", QString::number(*mtime));
        // The file name is the MD5 of the URI in hex. Hashing nameUri while storing uri lets a
        // test file an entry under the right name with a false claim inside.
        const QByteArray md5 = QCryptographicHash::hash(nameUri.toUtf8(), QCryptographicHash::Md5).toHex();
        ASSERT_TRUE(image.save(cache() + "/" + flavour + "/" + md5 + ".png", "PNG"));
    }

    // Asks once and waits for the answer; absent when none came.
    std::optional<FilePicture> ask(XdgFileThumbnails& thumbnails, const QString& path, QSize size = kTile)
    {
        std::optional<FilePicture> answer;
        // Declared after the answer and so destroyed before it: after a timeout, a late result
        // finds its asker gone and does not write to a dead variable.
        QObject asker;
        thumbnails.request(QUrl::fromLocalFile(path), size, &asker,
                           [&](const FilePicture& picture) { answer = picture; });
        // The callback must come through the event loop, even when the result could be known at
        // once.
        EXPECT_FALSE(answer) << "answered inside the request";
        (void)QTest::qWaitFor([&] { return answer.has_value(); }, kWaitMs);
        return answer;
    }

    QTemporaryDir m_dir;
};

// An icon theme of the test's own, with only the icons it is given.
class IconTheme {
public:
    // The current settings are saved in the initialiser list, before the body changes them. They
    // belong to the whole process, so objects of this class must be undone in reverse order, as
    // scopes do.
    IconTheme(const QList<QPair<QString, QColor>>& icons)
        : m_paths(QIcon::themeSearchPaths()), m_name(QIcon::themeName()), m_fallback(QIcon::fallbackThemeName())
    {
        // The folder's name is what setThemeName() looks up below, so the two must be the same.
        const QString root = m_dir.path() + "/quillmere-test";
        QDir().mkpath(root + "/48x48/mimetypes");
        QFile index(root + "/index.theme");
        index.open(QIODevice::WriteOnly);
        index.write("[Icon Theme]\nName=quillmere-test\nDirectories=48x48/mimetypes\n\n"
                    "[48x48/mimetypes]\nSize=48\nType=Fixed\n");
        // Closed now so that the index is fully written before the theme is loaded from it.
        index.close();
        for (const auto& [name, colour] : icons) {
            QImage image(48, 48, QImage::Format_ARGB32);
            image.fill(colour);
            image.save(root + "/48x48/mimetypes/" + name + ".png");
        }
        // The search path and the fallback are in place before the theme is chosen. The fallback
        // is the same theme, so a missing icon is not taken from the desktop's own fallback theme.
        QIcon::setThemeSearchPaths({m_dir.path()});
        QIcon::setFallbackThemeName("quillmere-test");
        QIcon::setThemeName("quillmere-test");
    }
    ~IconTheme()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setFallbackThemeName(m_fallback);
        QIcon::setThemeName(m_name);
    }

private:
    QTemporaryDir m_dir;
    QStringList m_paths;
    QString m_name, m_fallback;
};

// Entries are red and the icon is blue: red means the entry was accepted, blue that it was
// refused. The file holds no image, so a refused entry leaves nothing but the icon.
TEST_F(FileThumbnails, CacheEntriesCountOnlyWhileTheyDescribeTheFile)
{
    IconTheme theme({{"text-x-generic", Qt::blue}});
    XdgFileThumbnails thumbnails(cache());
    const QString path = writeFile("Report; draft 'v2' é.dat");
    // The stamp in an entry is in whole seconds, so the file's time is cut to the same unit.
    const qint64 mtime = QFileInfo(path).lastModified().toSecsSinceEpoch();
    const QString uri = desktopUri(path);
    const QString qtUri = QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
    ASSERT_NE(uri, qtUri) << "the fixture's name should tell the two spellings apart";

    struct Case {
        const char* what;
        QString flavour, nameUri, claimedUri;
        std::optional<qint64> mtime;
        FilePicture::Source source;
        QColor colour;
    };
    // An entry in a smaller or larger size folder is good enough, as is one named by QUrl's
    // spelling. A stamp 60 seconds off, a missing stamp or a claim to another file makes it
    // worthless.
    const Case cases[] = {
        {"valid", "large", uri, uri, mtime, FilePicture::Source::Thumbnail, Qt::red},
        {"valid, only in the smaller size", "normal", uri, uri, mtime, FilePicture::Source::Thumbnail, Qt::red},
        {"named as QUrl spells it", "x-large", qtUri, qtUri, mtime, FilePicture::Source::Thumbnail, Qt::red},
        {"stale MTime", "large", uri, uri, mtime - 60, FilePicture::Source::Icon, Qt::blue},
        {"wrong URI", "large", uri, desktopUri(path + ".other"), mtime, FilePicture::Source::Icon, Qt::blue},
        {"no MTime", "large", uri, uri, std::nullopt, FilePicture::Source::Icon, Qt::blue},
    };
    for (const Case& c : cases) {
        // Leaves each case with its own entry alone. The file and the thumbnails object stay the
        // same throughout, so an answer remembered from the case before would show up here.
        QDir(cache()).removeRecursively();
        writeEntry(c.flavour, c.nameUri, c.claimedUri, c.mtime, Qt::red);
        const auto answer = ask(thumbnails, path);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->source, c.source) << c.what;
        EXPECT_EQ(centre(answer->image), c.colour) << c.what;
        EXPECT_LE(answer->image.width(), kTile.width()) << c.what;
        EXPECT_LE(answer->image.height(), kTile.height()) << c.what;
    }
}

TEST_F(FileThumbnails, ImagesAreReadScaledAndUpright)
{
    XdgFileThumbnails thumbnails(cache());
    // A 600 × 200 picture, left half green and right half red.
    QImage wide(600, 200, QImage::Format_RGB32);
    wide.fill(Qt::green);
    // The two halves differ, so a later turn of the picture can be seen and not just its size.
    for (int y = 0; y < 200; ++y)
        for (int x = 300; x < 600; ++x)
            wide.setPixelColor(x, y, Qt::red);
    const QString png = files() + "/wide.png";
    ASSERT_TRUE(wide.save(png));
    auto answer = ask(thumbnails, png);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->source, FilePicture::Source::Image);
    // The width decides: 600 / 192 = 3.125, and 200 / 3.125 = 64.
    EXPECT_EQ(answer->image.size(), QSize(192, 64));

    // The same pixels in a JPEG whose Exif orientation says to turn it a quarter clockwise: it
    // comes upright, tall, with green at the top.
    const QString jpeg = files() + "/turned.jpg";
    QImageWriter writer(jpeg, "jpeg");
    // For JPEG this writes the orientation into the Exif data and leaves the stored pixels lying
    // on their side, so the reader has to do the turning.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(wide)) << writer.errorString().toStdString();
    answer = ask(thumbnails, jpeg);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->source, FilePicture::Source::Image);
    EXPECT_EQ(answer->image.size(), QSize(64, 192));
    // The turned picture changes colour at half its height, 96, and both samples lie well away
    // from there. JPEG is lossy, hence thresholds and not exact colours.
    const QColor top = answer->image.pixelColor(32, 20);
    const QColor bottom = answer->image.pixelColor(32, 170);
    EXPECT_GT(top.green(), 200) << top.name().toStdString();
    EXPECT_GT(bottom.red(), 200) << bottom.name().toStdString();

    // A thumbnail in the cache wins over reading the picture.
    writeEntry("large", desktopUri(png), desktopUri(png), QFileInfo(png).lastModified().toSecsSinceEpoch(), Qt::blue);
    answer = ask(thumbnails, png);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->source, FilePicture::Source::Thumbnail);
    EXPECT_EQ(centre(answer->image), QColor(Qt::blue));

    // A broken picture gets its type's icon.
    answer = ask(thumbnails, writeFile("broken.png", "not a picture"));
    ASSERT_TRUE(answer);
    // No theme is set up in this test, so only the source is checked and not the colour.
    EXPECT_EQ(answer->source, FilePicture::Source::Icon);
}

TEST_F(FileThumbnails, IconsFallBackFromTheTypeToTheGenericOnes)
{
    IconTheme theme({{"text-plain", Qt::yellow}, {"text-x-generic", Qt::blue}, {"folder", Qt::magenta}});
    XdgFileThumbnails thumbnails(cache());
    struct Case {
        QString path;
        QColor colour;
    };
    // The bytes of value 1 keep the unknown file from being taken for plain text by its content,
    // which would give yellow. A missing file has no content to look at, so its name alone must
    // lead to the text icon.
    const Case cases[] = {
        {writeFile("notes.txt"), Qt::yellow}, // the type's own icon
        {writeFile("data.quillmere-unknown", QByteArray(64, '\1')), Qt::blue}, // the generic one
        {files(), Qt::magenta}, // a folder
        {files() + "/gone.txt", Qt::yellow}, // a file that is gone: by its name
    };
    for (const Case& c : cases) {
        const auto answer = ask(thumbnails, c.path);
        ASSERT_TRUE(answer) << c.path.toStdString();
        EXPECT_EQ(answer->source, FilePicture::Source::Icon) << c.path.toStdString();
        EXPECT_EQ(centre(answer->image), c.colour) << c.path.toStdString();
        // icon() returns its picture directly and must agree with what request() delivers.
        EXPECT_EQ(centre(thumbnails.icon(QUrl::fromLocalFile(c.path), QSize(48, 48))), c.colour)
            << c.path.toStdString();
    }
}

TEST_F(FileThumbnails, WithoutAnyThemeIconTheStylesFileIconIsUsed)
{
    // A theme without icons forces the last fallback. What the style draws is not known here, so
    // the checks ask only for a picture that is not null, for a file and for a folder.
    IconTheme theme({});
    XdgFileThumbnails thumbnails(cache());
    const auto answer = ask(thumbnails, writeFile("notes.txt"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->source, FilePicture::Source::Icon);
    EXPECT_FALSE(answer->image.isNull());
    EXPECT_FALSE(thumbnails.icon(QUrl::fromLocalFile(files()), QSize(32, 32)).isNull());
}

TEST_F(FileThumbnails, OnlyTheNewestRequestOfALiveAskerIsAnswered)
{
    XdgFileThumbnails thumbnails(cache());
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString first = files() + "/first.png";
    ASSERT_TRUE(picture.save(first));
    picture.fill(Qt::red);
    const QString second = files() + "/second.png";
    ASSERT_TRUE(picture.save(second));

    QObject asker;
    QList<QColor> answers;
    auto record = [&](const FilePicture& p) { answers << centre(p.image); };
    // Both requests have the same asker and no event loop runs in between, so the second replaces
    // the first before it can be answered.
    thumbnails.request(QUrl::fromLocalFile(first), kTile, &asker, record);
    thumbnails.request(QUrl::fromLocalFile(second), kTile, &asker, record);

    int goneAnswers = 0;
    auto gone = std::make_unique<QObject>();
    thumbnails.request(QUrl::fromLocalFile(first), kTile, gone.get(), [&](const FilePicture&) { ++goneAnswers; });
    // The asker dies before any event is processed, so its callback must not run, even though the
    // work may have begun.
    gone.reset();

    // A URL that is not a file is answered through the event loop too.
    int remote = 0;
    // An asker of its own, so that this request does not replace the ones above.
    QObject other;
    thumbnails.request(QUrl("https://example.invalid/a.pdf"), kTile, &other, [&](const FilePicture&) { ++remote; });
    EXPECT_EQ(remote, 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty() && remote == 1; }, kWaitMs));
    // Let the first request's work finish and be dropped.
    QThreadPool::globalInstance()->waitForDone(kWaitMs);
    // Results from the worker threads reach this thread as events. The second pass picks up what
    // the first one may have posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Comparing the whole list also proves that there was just one answer, not merely that red
    // came last.
    EXPECT_EQ(answers, QList<QColor>{QColor(Qt::red)});
    EXPECT_EQ(goneAnswers, 0);
}

} // namespace
