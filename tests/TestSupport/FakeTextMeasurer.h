#pragma once

#include "Platform/TextMeasurer.h"

namespace Testing {

/// A TextMeasurer whose widths are easy to work out by hand: every character is
/// (size / 2 + kerning) wide, so a text measured with the wrong style shows. Installs
/// itself as TextMeasurer::instance() for its lifetime.
class FakeTextMeasurer final : public Platform::TextMeasurer {
public:
    FakeTextMeasurer() { Platform::TextMeasurer::setInstance(this); }
    ~FakeTextMeasurer() override { Platform::TextMeasurer::setInstance(nullptr); }

    static double perCharacter(const Platform::TextStyle& style) { return style.size / 2 + style.kerning; }

    double width(const QString& text, const Platform::TextStyle& style) const override
    {
        return text.size() * perCharacter(style);
    }
};

} // namespace Testing
