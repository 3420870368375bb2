/*
 * Supplies the list of screens and the pointer position, and reports changes. Screens::instance()
 * returns the installed object or else a shared QtScreens, which relays the application's screen
 * signals as changed() and builds the list anew on each call.
 */
#include "Platform/Screens.h"

#include <QCursor>
#include <QGuiApplication>

namespace Platform {

namespace {
Screens* g_screens = nullptr;
}

Screens& Screens::instance()
{
    // Built on the first call and never deleted. That call must come after the QGuiApplication
    // exists, because the constructor connects nothing without one.
    static auto* const qt = new QtScreens;
    return g_screens ? *g_screens : *qt;
}

void Screens::setInstance(Screens* screens)
{
    g_screens = screens;
}

QtScreens::QtScreens(QObject* parent) : Screens(parent)
{
    if (!qGuiApp)
        return;
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        emit changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &Screens::changed);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &Screens::changed);
    // Screens already present send no screenAdded, so they are watched here.
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

void QtScreens::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &Screens::changed);
}

QList<ScreenInfo> QtScreens::screens() const
{
    QList<ScreenInfo> out;
    // The primary screen goes first because ScreenSpace::of() takes the first entry as its anchor.
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        out.append({primary->name(), primary->geometry(), 0, 0, 0, 0, primary, displayName(primary)});
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            out.append({screen->name(), screen->geometry(), 0, 0, 0, 0, screen, displayName(screen)});
    return out;
}

QString QtScreens::displayName(const QScreen* screen)
{
    const QString model = screen->model().trimmed();
    const QString maker = screen->manufacturer().trimmed();
    if (model.isEmpty())
        return screen->name().isEmpty() ? QStringLiteral("Display") : screen->name();
    // Compares only the maker's first word: "Acme Corp" with "ACME 27" gives "ACME 27", with "X27"
    // it gives "Acme Corp X27".
    if (maker.isEmpty() || model.startsWith(maker.section(QLatin1Char(' '), 0, 0), Qt::CaseInsensitive))
        return model;
    return maker + QLatin1Char(' ') + model;
}

QPoint QtScreens::pointer() const
{
    return QCursor::pos();
}

} // namespace Platform
