#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace {

TEST(NotchShapeItem, PaintsTheOutlineFromQml)
{
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(300, 100);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import Quillmere
        NotchShapeItem { x: 50; width: 200; height: 40; topRadius: 6; bottomRadius: 14; color: "black" }
    )", QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto* item = qobject_cast<QQuickItem*>(object.get());
    item->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QImage image = window.grabWindow();
    EXPECT_EQ(image.pixel(150, 20), qRgb(0, 0, 0));         // the body
    EXPECT_EQ(image.pixel(50, 30), qRgb(255, 255, 255));    // beside the flare
    EXPECT_EQ(image.pixel(50 + 7, 39), qRgb(255, 255, 255)); // the rounded bottom-left corner
    EXPECT_EQ(image.pixel(150, 45), qRgb(255, 255, 255));   // below the band
}

} // namespace
