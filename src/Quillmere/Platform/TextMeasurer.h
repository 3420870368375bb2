#pragma once

#include <QFont>
#include <QString>

namespace Platform {

/// How a text is set for measuring: the UI font at a size (points, which are logical
/// pixels here), a weight, optional digits of equal width, and extra spacing after
/// every character (points, may be negative).
struct TextStyle {
    double size = 14;
    QFont::Weight weight = QFont::Normal;
    bool monospacedDigits = false;
    double kerning = 0;

    bool operator==(const TextStyle&) const = default;
};

/// Measures the width a text takes on one line. GUI thread only.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    virtual double width(const QString& text, const TextStyle& style) const = 0;

    /// `text` with every digit replaced by "0": what a text with digits of equal width is
    /// measured as, since Qt 6.4 cannot switch a font to tabular figures.
    static QString evenDigits(const QString& text);
};

/// Measures with the font metrics of the UI font "Inter".
class QtTextMeasurer final : public TextMeasurer {
public:
    static QString family() { return QStringLiteral("Inter"); }
    static QFont font(const TextStyle& style);

    double width(const QString& text, const TextStyle& style) const override;
};

} // namespace Platform
