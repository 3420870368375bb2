#include "Platform/BundledFonts.h"
#include "Platform/Symbols.h"
#include "Platform/TextMeasurer.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

#include <thread>

namespace {

// The program reads the system's fonts and registers its own on a thread of its own while
// the shell is made; the views, on the GUI thread, must find them all the same.
QStringList loadFonts()
{
#ifdef BUNDLED_FONTS_ON_A_THREAD
#define BUNDLED_FONTS_SUITE BundledFontsOnAThread
    QStringList loaded;
    std::thread fonts([&loaded] {
        Platform::BundledFonts::hideSystemCopies();
        loaded = Platform::BundledFonts::load();
    });
    fonts.join();
    return loaded;
#else
#define BUNDLED_FONTS_SUITE BundledFonts
    return Platform::BundledFonts::load();
#endif
}

// This binary runs with a fontconfig that knows no font (see CMakeLists.txt), so whatever
// resolves below came from the program's own resources.
TEST(BUNDLED_FONTS_SUITE, TheViewsFamiliesResolveWithoutSystemFonts)
{
    const QString ui = Platform::QtTextMeasurer::family();
    const QString symbols = Platform::Symbols::fontFamily();
    ASSERT_FALSE(QFontDatabase::families().contains(ui)) << "fontconfig still finds the system fonts";

    const QStringList loaded = loadFonts();
    EXPECT_TRUE(loaded.contains(ui)) << loaded.join(", ").toStdString();
    EXPECT_TRUE(loaded.contains(symbols)) << loaded.join(", ").toStdString();
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(ui));
    EXPECT_TRUE(families.contains(symbols));

    // Every weight the views use has a face of its own, not one made bolder by the renderer.
    for (const QFont::Weight weight :
         {QFont::Light, QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold, QFont::Black}) {
        QFont font(ui);
        font.setWeight(weight);
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), ui) << weight;
        EXPECT_EQ(info.weight(), weight) << weight;
    }
    QFont italic(ui);
    italic.setItalic(true);
    EXPECT_TRUE(QFontInfo(italic).italic());

    const QRawFont raw = QRawFont::fromFont(QFont(symbols));
    EXPECT_EQ(raw.familyName(), symbols);
    // The private-use code point of "add", which the symbol font draws.
    EXPECT_TRUE(raw.supportsCharacter(QChar(0xe145)));
}

} // namespace
