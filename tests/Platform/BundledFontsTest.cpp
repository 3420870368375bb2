#include "Platform/BundledFonts.h"
#include "Platform/Symbols.h"
#include "Platform/TextMeasurer.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

namespace {

// This binary runs with a fontconfig that knows no font (see CMakeLists.txt), so whatever
// resolves below came from the program's own resources.
TEST(BundledFonts, TheViewsFamiliesResolveWithoutSystemFonts)
{
    const QString ui = Platform::QtTextMeasurer::family();
    const QString symbols = Platform::Symbols::fontFamily();
    ASSERT_FALSE(QFontDatabase::families().contains(ui)) << "fontconfig still finds the system fonts";

    const QStringList loaded = Platform::BundledFonts::load();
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
