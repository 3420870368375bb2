/*
 * Forwards both calls to C functions looked up by name in a separate module, and keeps each
 * function pointer in a local static, so the lookup runs once.
 */
#include "Platform/VideoFrame.h"

#include "Platform/Modules.h"

namespace Platform::VideoFrame {

namespace {

using FirstFn = void (*)(const QString*, QSize, QImage*);
using RotationFn = double (*)(const qint32*);

const QString kModule = QStringLiteral("quillmere-video");
const QString kPurpose = QStringLiteral("show pictures of recordings");

} // namespace

QImage first(const QString& path, QSize bound)
{
    // QSize counts as empty when either side is zero or less; such calls return before the module
    // is needed.
    if (path.isEmpty() || bound.isEmpty())
        return {};
    // A failed lookup is kept too, so later calls return a null image without trying again.
    static const auto decode = Modules::function<FirstFn>(kModule, "quillmere_video_first", kPurpose);
    if (!decode)
        return {};
    QImage image;
    decode(&path, bound, &image);
    return image;
}

double rotation(const qint32* matrix)
{
    static const auto turn = Modules::function<RotationFn>(kModule, "quillmere_video_rotation", kPurpose);
    return turn ? turn(matrix) : 0;
}

} // namespace Platform::VideoFrame
