/*
 * Loads a small QML object whose properties bind to a toast, a calendar item and the EventText
 * helpers, then reads the results back in C++. This catches properties or helpers that C++ offers
 * but QML cannot reach.
 */
#include "Base/NotchToast.h"
#include "Features/Calendar/CalendarItem.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

namespace {

TEST(BandQml, ViewsBindToTheToastAndTheEventHelpers)
{
    QQmlEngine engine;
    // The import below is looked up in the program's resources, so the test needs no QML files on
    // disk.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));

    CalendarItem meeting;
    meeting.title = QStringLiteral("Review");
    meeting.location = QStringLiteral("Room 4");
    meeting.calendarTitle = QStringLiteral("Work");
    // The toast is wrapped with its own type, which lets QML read its properties by name. It is
    // set before create, because the bindings look it up then.
    engine.rootContext()->setContextProperty(QStringLiteral("toast"),
                                             QVariant::fromValue(NotchToast::bluetooth("Buds", "earbuds", true, 80)));
    engine.rootContext()->setContextProperty(QStringLiteral("meeting"), QVariant::fromValue(meeting));

    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import Quillmere.Features.Calendar
        QtObject {
            property string kind: toast.kind
            property string name: toast.name
            property var battery: toast.battery
            property real shown: toast.displayTime
            property string place: meeting.place
            property string length: EventText.duration(5400)
            property string symbol: EventText.placeSymbol(meeting)
        })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    // A QML error leaves root null, so the test stops here and prints the engine's message.
    ASSERT_TRUE(root) << component.errorString().toStdString();
    EXPECT_EQ(root->property("kind").toString(), "bluetooth");
    EXPECT_EQ(root->property("name").toString(), "Buds");
    EXPECT_EQ(root->property("battery").toInt(), 80);
    EXPECT_DOUBLE_EQ(root->property("shown").toDouble(), 3.0);
    EXPECT_EQ(root->property("place").toString(), "Room 4");
    // 5400 s is one hour plus 1800 s, hence 30 minutes.
    EXPECT_EQ(root->property("length").toString(), "1hr 30m");
    EXPECT_EQ(root->property("symbol").toString(), "mappin");
}

} // namespace
