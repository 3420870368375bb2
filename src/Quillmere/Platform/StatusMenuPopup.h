#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>

class QQuickView;

namespace Platform {

class StatusItem;

/// How the popup menu looks; the Shell fills it from the design tokens.
struct StatusMenuLook {
    QColor background = Qt::black;
    QColor border = QColor::fromRgbF(1, 1, 1, 0.16f);
    QColor highlight = QColor::fromRgbF(1, 1, 1, 0.12f);
    QColor text = Qt::white;
    QColor dimText = QColor::fromRgbF(1, 1, 1, 0.4f);
    QColor shortcutText = QColor::fromRgbF(1, 1, 1, 0.62f);
    QString fontFamily = QStringLiteral("Inter");
};

/// A StatusItem's menu in a frameless popup window of our own, for trays that draw no menu.
/// The window and its QML are made on the first popup.
class StatusMenuPopup final : public QObject {
    Q_OBJECT

public:
    StatusMenuPopup(StatusItem& item, const StatusMenuLook& look, QObject* parent = nullptr);
    ~StatusMenuPopup() override;

    /// Refreshes and opens the menu with a corner at `pos` (global), kept on its screen.
    void popup(const QPoint& pos);
    void close();
    bool isOpen() const;
    /// The popup's window, nullptr before the first popup.
    QQuickView* window() const { return m_view.get(); }

    // The QML side's answers.
    Q_INVOKABLE void choose(const QString& id);
    Q_INVOKABLE void dismiss() { close(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();

    StatusItem& m_item;
    StatusMenuLook m_look;
    std::unique_ptr<QQuickView> m_view;
    // Set once the popup has had the keyboard, so losing it afterwards closes the menu.
    bool m_wasActive = false;
};

} // namespace Platform
