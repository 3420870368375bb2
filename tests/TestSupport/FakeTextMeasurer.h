#pragma once

#include "Platform/TextMeasurer.h"

namespace Testing {

/// A TextMeasurer whose widths are easy to work out by hand: every character is
/// (size / 2 + kerning) wide, so a text measured with the wrong style shows.
class FakeTextMeasurer final : public Platform::TextMeasurer {
public:
    static double perCharacter(const Platform::TextStyle& style) { return style.size / 2 + style.kerning; }

    double width(const QString& text, const Platform::TextStyle& style) const override
    {
        return text.size() * perCharacter(style);
    }
};

} // namespace Testing
