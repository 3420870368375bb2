#include "Platform/VideoFrame.h"

#include "Platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <mutex>

namespace Platform::VideoFrame {

namespace {

using FirstFn = void (*)(const QString*, QSize, QImage*);
using RotationFn = double (*)(const qint32*);

struct Module {
    FirstFn first = nullptr;
    RotationFn rotation = nullptr;
    QLibrary* library = nullptr; // held for the process: the functions are called from worker threads
};

// Installed next to the program as ../lib/quillmere; a build tree also finds it where it was
// built, so tests and `scripts/run` need no install.
const Module& module()
{
    static Module loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        QStringList places{
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../lib/quillmere"))};
#ifdef QUILLMERE_BUILD_MODULE_DIR
        places << QStringLiteral(QUILLMERE_BUILD_MODULE_DIR);
#endif
        for (const QString& dir : places) {
            auto* library = new QLibrary(dir + QStringLiteral("/quillmere-video"));
            if (!library->load()) {
                delete library;
                continue;
            }
            loaded.first = reinterpret_cast<FirstFn>(library->resolve("quillmere_video_first"));
            loaded.rotation = reinterpret_cast<RotationFn>(library->resolve("quillmere_video_rotation"));
            if (loaded.first && loaded.rotation) {
                loaded.library = library;
                return;
            }
            loaded = {};
            delete library;
        }
        Log::info(
            QStringLiteral("Cannot show pictures of recordings because the video module (quillmere-video) is missing"));
    });
    return loaded;
}

} // namespace

QImage first(const QString& path, QSize bound)
{
    if (path.isEmpty() || bound.isEmpty())
        return {};
    const Module& m = module();
    if (!m.first)
        return {};
    QImage image;
    m.first(&path, bound, &image);
    return image;
}

double rotation(const qint32* matrix)
{
    const Module& m = module();
    return m.rotation ? m.rotation(matrix) : 0;
}

} // namespace Platform::VideoFrame
