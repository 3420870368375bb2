#pragma once

#include <QQuickWindow>

#include <functional>

/// The borderless window that hosts one notch: 800 × 440 at the top centre of its screen,
/// transparent, above other windows, on every desktop, out of taskbars and pagers, and
/// without keyboard focus unless asked for it (quick search types into it).
class NotchPanel : public QQuickWindow {
    Q_OBJECT
    Q_PROPERTY(
        bool ignoresMouseEvents READ ignoresMouseEvents WRITE setIgnoresMouseEvents NOTIFY ignoresMouseEventsChanged)

public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 440;

    explicit NotchPanel(QScreen* screen);

    /// The panel's frame on a screen with the given geometry (Qt's top-left coordinates).
    static QRect frameFor(const QRect& screenGeometry);

    /// Called when the panel stops being the key window and when Escape is pressed in it.
    void setOnResignKey(std::function<void()> fn) { m_onResignKey = std::move(fn); }

    /// Clicks pass through to whatever lies below while set (the panel starts that way).
    bool ignoresMouseEvents() const { return m_ignoresMouseEvents; }
    void setIgnoresMouseEvents(bool value);

    /// Whether the panel holds the keyboard focus.
    bool isKey() const { return m_key; }
    /// Lets the panel take the keyboard focus and asks for it.
    Q_INVOKABLE void makeKey();
    /// Gives the keyboard focus back to the window that had it, then calls onResignKey.
    void resignKey();

signals:
    void ignoresMouseEventsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onActiveChanged();
    void applyInputShape();

    std::function<void()> m_onResignKey;
    bool m_ignoresMouseEvents = true;
    bool m_key = false;
    bool m_requestedOverlay = false;
    /// The window that was active before the panel took the keyboard; it gets it back.
    WId m_previousActive = 0;
};
