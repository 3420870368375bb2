#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QString>

namespace Platform {

/// One screen as the notch surface sees it. Geometry in Qt global coordinates
/// (top-left origin, logical pixels).
struct ScreenInfo {
    QString name;
    QRect frame;
    /// Height of the camera cut-out at the top edge; 0 on a screen without one.
    double topInset = 0;
    /// Widths of the strips of the top edge to the left and to the right of the cut-out.
    double auxiliaryLeftWidth = 0;
    double auxiliaryRightWidth = 0;
    /// The display number, 0 when the screen reports none.
    quint32 number = 0;
    /// The Qt screen to put a window on; none for described screens.
    QPointer<QScreen> screen;
    /// The name people know the display by: its model as the display reports it, else the
    /// output's name (for example "HDMI-1"); empty on screens a test describes without one.
    QString displayName;
};

/// The screens of the session, the one with the menu bar (the primary) first, and where
/// the pointer is. GUI thread only.
class Screens : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<ScreenInfo> screens() const = 0;
    virtual QPoint pointer() const = 0;

    /// The screens in use: Qt's unless a test installed others.
    static Screens& instance();
    /// Installs `screens` (nullptr restores Qt's). The caller keeps ownership.
    static void setInstance(Screens* screens);

signals:
    /// A screen came, went, or changed its geometry.
    void changed();
};

/// Qt's screens. Linux reports no camera cut-out, so every screen has a top inset of 0 and
/// no display number.
class QtScreens final : public Screens {
    Q_OBJECT

public:
    explicit QtScreens(QObject* parent = nullptr);

    QList<ScreenInfo> screens() const override;
    QPoint pointer() const override;

    /// The name people know `screen` by: "manufacturer model" from its EDID where the model
    /// is known (the model alone when it already names the maker), else the output's name,
    /// else "Display".
    static QString displayName(const QScreen* screen);

private:
    void watch(QScreen* screen);
};

} // namespace Platform
