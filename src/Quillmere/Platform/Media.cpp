/*
 * Fetches the media module's function table on the first call and keeps the result, null included,
 * so a failed load is not tried again.
 */
#include "Platform/MediaModule.h"

#include "Platform/Modules.h"

namespace Platform {

const MediaApi* media()
{
    static const MediaApi* const table = [] {
        const auto get = Modules::function<MediaApiFn>(QStringLiteral("quillmere-media"), "quillmere_media_api",
                                                       QStringLiteral("play sounds or use the microphone or camera"));
        return get ? get() : nullptr;
    }();
    return table;
}

} // namespace Platform
