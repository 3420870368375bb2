#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QTimer>

#include <memory>

class QWindow;

namespace Platform {

class ToolTipWindow;

/// How the tool tip looks; the surface's own tooltip colours by default.
struct TrayToolTipLook {
    QColor background = Qt::black;
    QColor border = QColor::fromRgbF(1, 1, 1, 0.16f);
    QColor text = QColor(239, 239, 239);
    QString fontFamily = QStringLiteral("Inter");
};

/// A small dark label by the tray icon once the pointer has rested on it. Its window is made
/// on the first time it shows.
class TrayToolTip final {
public:
    explicit TrayToolTip(const TrayToolTipLook& look = {});
    ~TrayToolTip();

    /// The pointer came onto `anchor` (global): `text` shows after the usual delay.
    void arm(const QString& text, const QRect& anchor);
    /// Hidden, and a pending one dropped.
    void hide();
    bool isShown() const;
    /// The window, nullptr before the first showing.
    QWindow* window() const;

private:
    void show();

    TrayToolTipLook m_look;
    QTimer m_delay;
    QString m_text;
    QRect m_anchor;
    std::unique_ptr<ToolTipWindow> m_window;
};

} // namespace Platform
