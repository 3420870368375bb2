/*
 * Shows a QML type in a black window and answers questions about its texts and pixels. The
 * constructor shows the window, load() creates the item in it, and grab() returns the picture that
 * pixel(), shows() and litPixels() examine. Text lookups walk the item tree instead, so they need
 * no rendered picture.
 */
#include "BandHarness.h"

#include "ItemTree.h"

#include <QDir>
#include <QQmlComponent>
#include <QTest>

#include <cstdlib>

namespace Testing {

namespace {

// A NumericText draws each character on its own; it reads as one text.
bool numericText(QQuickItem* item)
{
    // A prefix is compared because QML appends a generated suffix to the class names of types
    // defined in QML files.
    return QByteArray(item->metaObject()->className()).startsWith("NumericText");
}

bool visibleText(QQuickItem* item)
{
    return item->isVisible() && (item->inherits("QQuickText") || numericText(item)) && item->opacity() > 0;
}

// Every visible text item below `item`, in tree order, a NumericText taken whole.
void collectTexts(QQuickItem* item, QList<QQuickItem*>& out)
{
    if (!item)
        return;
    if (visibleText(item)) {
        out.append(item);
        // Going deeper would list its characters a second time.
        if (numericText(item))
            return;
    }
    for (QQuickItem* child : item->childItems())
        collectTexts(child, out);
}

} // namespace

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

BandHarness::BandHarness(QSize size) : m_window(std::make_unique<QQuickWindow>())
{
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_window->setColor(Qt::black);
    m_window->resize(size);
    m_window->show();
    QTest::qWaitForWindowExposed(m_window.get());
}

BandHarness::~BandHarness()
{
    delete m_root;
}

QQuickItem* BandHarness::load(const QString& type, const QVariantMap& properties, QPointF at)
{
    QQmlComponent component(&m_engine);
    component.setData(QStringLiteral("import QtQuick\nimport Quillmere\n%1 {}\n").arg(type).toUtf8(), QUrl());
    QObject* object = component.createWithInitialProperties(properties);
    m_root = qobject_cast<QQuickItem*>(object);
    if (!m_root) {
        m_errors = component.errorString();
        // Reached both when creation failed and when the object is no QQuickItem; deleting a null
        // pointer does nothing.
        delete object;
        return nullptr;
    }
    m_root->setParentItem(m_window->contentItem());
    m_root->setPosition(at);
    return m_root;
}

QQuickItem* BandHarness::find(const QString& objectName) const
{
    return findItem(m_root, objectName);
}

QStringList BandHarness::texts(QQuickItem* item) const
{
    QList<QQuickItem*> items;
    collectTexts(item ? item : m_root, items);
    QStringList out;
    for (QQuickItem* i : std::as_const(items)) {
        // Items in the icon font hold symbols rather than words, so they are left out here,
        // whereas textItem() can still match them.
        if (!i->property("text").toString().isEmpty() &&
            i->property("font").value<QFont>().family() != QLatin1String("Material Icons"))
            out.append(i->property("text").toString());
    }
    return out;
}

QQuickItem* BandHarness::textItem(const QString& text) const
{
    QList<QQuickItem*> items;
    collectTexts(m_root, items);
    for (QQuickItem* i : std::as_const(items)) {
        if (i->property("text").toString() == text)
            return i;
    }
    return nullptr;
}

QImage BandHarness::grab(const QString& name)
{
    QImage image = m_window->grabWindow();
    if (!name.isEmpty()) {
        const QString dir = QStringLiteral(QM_SHOTS_DIR);
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    return image;
}

QColor BandHarness::pixel(const QImage& image, QQuickItem* item, QPointF local) const
{
    return image.pixelColor(item->mapToScene(local).toPoint());
}

bool BandHarness::shows(const QImage& image, QQuickItem* item, const QColor& colour, int tolerance) const
{
    // toAlignedRect() grows the rectangle to whole pixels, and the intersection keeps the scan
    // inside the picture. An item wholly outside leaves an empty rectangle, so the loops do not
    // run and the result is false.
    const QRect rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect() & image.rect();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (near(image.pixelColor(x, y), colour, tolerance))
                return true;
        }
    }
    return false;
}

int BandHarness::litPixels(const QImage& image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The limit leaves out near-black: grey 12 is not counted, grey 13 is. qGray() weighs
            // the channels, so a pure blue of 255 gives 39 and counts.
            if (qGray(image.pixel(x, y)) > 12)
                ++lit;
        }
    }
    return lit;
}

} // namespace Testing
