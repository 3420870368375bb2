#pragma once

#include "Platform/Screens.h"

namespace Testing {

/// Screens described by the test, with or without a camera cut-out, and a pointer the test
/// moves.
class FakeScreens final : public Platform::Screens {
public:
    QList<Platform::ScreenInfo> screens() const override { return m_screens; }
    QPoint pointer() const override { return m_pointer; }

    /// Replaces the screens and announces the change.
    void setScreens(QList<Platform::ScreenInfo> screens)
    {
        m_screens = std::move(screens);
        emit changed();
    }
    void setPointer(QPoint p) { m_pointer = p; }

    /// A screen without a cut-out.
    static Platform::ScreenInfo plain(const QString& name, QRect frame, quint32 number = 0)
    {
        Platform::ScreenInfo s;
        s.name = name;
        s.frame = frame;
        s.number = number;
        return s;
    }
    /// A screen with a cut-out `inset` high, between top strips of the given widths.
    static Platform::ScreenInfo withCutout(const QString& name, QRect frame, double inset, double leftWidth,
                                           double rightWidth, quint32 number = 0)
    {
        Platform::ScreenInfo s = plain(name, frame, number);
        s.topInset = inset;
        s.auxiliaryLeftWidth = leftWidth;
        s.auxiliaryRightWidth = rightWidth;
        return s;
    }

private:
    QList<Platform::ScreenInfo> m_screens;
    QPoint m_pointer;
};

} // namespace Testing
