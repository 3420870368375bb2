/*
 * Checks the mapping from symbol names to ligature names of the icon font, first as plain strings
 * and then by shaping every entry. The string tests need no font, and the shaping test skips
 * itself when the family is not installed.
 */
#include "Platform/Symbols.h"

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

using Platform::Symbols;

// A ligature name the font knows shapes into a single glyph; an unknown one stays letters.
int glyphCount(const QString& text)
{
    QFont font(Symbols::fontFamily());
    font.setPixelSize(24);
    QTextLayout layout(text, font);
    // Glyph runs exist only after a line has been created between these two calls.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int count = 0;
    // Shaping may split a text into several runs, so their glyphs are added up.
    for (const QGlyphRun& run : layout.glyphRuns())
        count += run.glyphIndexes().size();
    return count;
}

TEST(Symbols, KnownNamesMapToLigatures)
{
    EXPECT_EQ(Symbols::glyph(QStringLiteral("play.fill")), QStringLiteral("play_arrow"));
    EXPECT_EQ(Symbols::glyph(QStringLiteral("sparkles")), QStringLiteral("auto_awesome"));
    EXPECT_EQ(Symbols::glyph(QStringLiteral("xmark")), QStringLiteral("close"));
}

TEST(Symbols, UnknownNameGivesNeutralGlyph)
{
    EXPECT_FALSE(Symbols::contains(QStringLiteral("no.such.symbol")));
    EXPECT_EQ(Symbols::glyph(QStringLiteral("no.such.symbol")), QLatin1String(Symbols::kFallback));
    EXPECT_EQ(Symbols::glyph(QStringLiteral("no.such.symbol")), QLatin1String(Symbols::kFallback));
    // No name at all is no glyph, not the stand-in.
    EXPECT_EQ(Symbols::glyph(QString()), QString());
}

TEST(Symbols, EveryLigatureIsOneGlyphOfTheFont)
{
    // Without the font another family would stand in, and ligature names would shape as separate
    // letters.
    if (!QFontDatabase::families().contains(Symbols::fontFamily()))
        GTEST_SKIP() << "the Material Icons font is not installed";
    // Proves that the count can tell a miss from a ligature; otherwise the ones below would mean
    // nothing.
    ASSERT_GT(glyphCount(QStringLiteral("not_an_icon")), 1);
    for (const QString& name : Symbols::names())
        EXPECT_EQ(glyphCount(Symbols::glyph(name)), 1)
            << qPrintable(name) << " -> " << qPrintable(Symbols::glyph(name));
    EXPECT_EQ(glyphCount(QLatin1String(Symbols::kFallback)), 1);
}

} // namespace
