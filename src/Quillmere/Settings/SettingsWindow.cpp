/*
 * Builds the settings window on the first call and brings that same window forward on later ones.
 * The tab goes to the model before the view loads, so the QML starts out on it. The view borrows
 * the engine and belongs to m_view.
 */
#include "Settings/SettingsWindow.h"

#include "Platform/Log.h"
#include "Settings/ControlCenterModel.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>

SettingsWindow::SettingsWindow(ControlCenterModel& model, QQmlEngine& engine, QObject* parent)
    : QObject(parent), m_model(model), m_engine(engine)
{
}

// Defined here because deleting the view needs the complete QQuickView type, which the header only
// declares.
SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::show(ControlCenterTab tab)
{
    m_model.setTab(tab);
    if (!m_view) {
        auto view = std::make_unique<QQuickView>(&m_engine, nullptr);
        view->setTitle(QStringLiteral("Quillmere"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setMinimumSize(QSize(680, 520));
        view->resize(720, 560);
        view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Settings/ControlCenterView.qml")));
        // A failed load is logged but the view is kept, so later calls do not load it again.
        if (view->status() == QQuickView::Error) {
            for (const QQmlError& error : view->errors())
                Log::info(QStringLiteral("Settings window: ") + error.toString());
        }
        // Centres on the area that panels leave free: with 1920 × 1040 at the origin the centre is
        // (959, 519), and the window lands at (599, 239).
        if (QScreen* screen = QGuiApplication::primaryScreen())
            view->setPosition(screen->availableGeometry().center() - QPoint(view->width() / 2, view->height() / 2));
        m_view = std::move(view);
    }
    m_view->show();
    m_view->raise();
    m_view->requestActivate();
}
