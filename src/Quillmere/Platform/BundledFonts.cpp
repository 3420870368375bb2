#include "Platform/BundledFonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QResource>

#include <fontconfig/fontconfig.h>

namespace Platform::BundledFonts {

void hideSystemCopies()
{
    // The user's configuration, plus one rule, before any font is listed: the system's
    // "Inter" and "Material Icons" (whose compressed copy is slow to open) are left out.
    static constexpr char kRule[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <selectfont>
    <rejectfont>
      <pattern><patelt name="family"><string>Inter</string></patelt></pattern>
      <pattern><patelt name="family"><string>Material Icons</string></patelt></pattern>
    </rejectfont>
  </selectfont>
</fontconfig>
)";
    FcConfig* config = FcInitLoadConfig();
    if (!config)
        return;
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kRule), FcTrue)
        || !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
        FcConfigDestroy(config);
        return;
    }
    // The current configuration holds its own reference now.
    FcConfigDestroy(config);
}

QStringList load()
{
    QStringList families;
    const QDir folder(QStringLiteral(":/quillmere/fonts"));
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        const QResource resource(folder.filePath(name));
        if (!resource.isValid())
            continue;
        // The fonts are stored uncompressed, so the database reads them where the program
        // maps them instead of from a copy on the heap.
        const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
            : resource.uncompressedData();
        const int id = QFontDatabase::addApplicationFontFromData(data);
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
            if (!families.contains(family))
                families.append(family);
        }
    }
    return families;
}

} // namespace Platform::BundledFonts
