#pragma once

#include <QColor>
#include <QRasterWindow>

#include <memory>

class QPainter;
class QVariantAnimation;

/// The translucent rectangle that shows where a snapped window will go: frameless, above
/// other windows, and letting every click through to what lies beneath. Made on first use.
class SnapPreviewWindow final : public QObject {
    Q_OBJECT

public:
    static constexpr double kRadius = 12;
    static constexpr double kBorder = 2;
    /// How long the preview glides to a new zone or fades in.
    static constexpr int kGlideMs = 180;

    explicit SnapPreviewWindow(QObject* parent = nullptr);
    ~SnapPreviewWindow() override;

    /// Shows the preview at `frame` (Qt global coordinates): a hidden one fades in there, a
    /// shown one glides from where it is.
    void show(const QRect& frame);
    /// Hides it at once.
    void hide();

    bool isShown() const;
    /// Where the preview is going (or stands).
    QRect target() const { return m_target; }
    /// The window, once made.
    QWindow* window() const;

    /// Draws the preview into a surface of `size`: the accent at a fifth of full strength,
    /// inside a rounded border of the accent.
    static void paint(QPainter& painter, QSize size, const QColor& accent);
    /// The system's accent colour.
    static QColor accent();

private:
    class Window;
    std::unique_ptr<Window> m_window;
    QVariantAnimation* m_glide = nullptr;
    QRect m_from;
    QRect m_target;
    bool m_fading = false;
};
