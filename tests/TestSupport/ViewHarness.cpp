/*
 * Shows QML in a real window and lets tests step its animations, find its items and measure its
 * pixels. A test loads a view, may move animation time on with the stepper, and then reads texts
 * from the item tree or colours from a grabbed image. Loading comes first, since the searches
 * start at the loaded root. The pixel helpers take window coordinates as image coordinates, so
 * they count on a device pixel ratio of 1.
 */
#include "ViewHarness.h"

#include "ItemTree.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QQmlComponent>
#include <QQuickItemGrabResult>
#include <QTest>
#include <QuillmereModules.h>

#include <cstdlib>

namespace Testing {

namespace {

// Every room's module, so a test's QML names any type as the program's own views do.
QByteArray everyImport()
{
    QByteArray imports = "import QtQuick\n";
    for (const char* uri : QUILLMERE_QML_MODULES)
        imports += QByteArray("import ") + uri + '\n';
    return imports;
}

// Put in front of every body that load() compiles, so line numbers in its errors count these
// imports too.
const QByteArray kImports = everyImport();

// A duration of -1 is undefined to Qt, so this animation runs until it is stopped.
class Forever : public QAbstractAnimation {
public:
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { }
};

// A NumericText draws each character on its own; it reads as one text.
bool numericText(QQuickItem* item)
{
    // A type written in QML gets a generated suffix on its class name, hence the prefix match.
    return QByteArray(item->metaObject()->className()).startsWith("NumericText");
}

// isVisible() takes the parents into account, but opacity() is the item's own: a text inside a
// fully faded parent still counts.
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
        // Going deeper would list the separate characters as well.
        if (numericText(item))
            return;
    }
    for (QQuickItem* child : item->childItems())
        collectTexts(child, out);
}

} // namespace

// The driver is installed before the endless animation starts, so that animation already runs on
// stepped time. The pass of the event loop lets it join the timer.
AnimationStepper::AnimationStepper(FakeClock* clock) : m_clock(clock), m_keepAlive(std::make_unique<Forever>())
{
    install();
    m_keepAlive->start();
    QCoreApplication::processEvents();
}

AnimationStepper::~AnimationStepper()
{
    m_keepAlive->stop();
    uninstall();
}

namespace {
// What the event loop would do between frames: posted events, and the items QML destroys later.
void settleEvents()
{
    QCoreApplication::processEvents();
    // processEvents() leaves deferred deletions alone when no outer event loop is running, so they
    // are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// Rounds to whole milliseconds and shortens the last frame: 0.04 s runs as 16, 16 and 8 ms. A time
// that rounds to 0 only settles events.
void AnimationStepper::step(double seconds)
{
    const qint64 end = m_elapsed + qint64(seconds * 1000.0 + 0.5);
    // Newly started animations join the timer on the next pass of the event loop.
    settleEvents();
    while (m_elapsed < end) {
        const qint64 next = std::min<qint64>(m_elapsed + 16, end);
        // The clock moves first, so code run by the animations sees the time of the frame being
        // made.
        if (m_clock)
            m_clock->advance((next - m_elapsed) / 1000.0);
        // advance() makes Qt read elapsed(), so the new time must be in place before it.
        m_elapsed = next;
        advance();
        settleEvents();
    }
}

ViewHarness::ViewHarness(QSize size, QString shotsFolder)
    : m_defaults(m_home.filePath(QStringLiteral("defaults.json")), m_clock), m_prefs(m_defaults, m_motion),
      m_reduceMotion(QDBusConnection::sessionBus()), m_window(std::make_unique<QQuickWindow>()),
      m_shotsFolder(std::move(shotsFolder))
{
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The type is spelled out because it would otherwise be deduced as SystemClock, not the
    // interface.
    provide<Platform::Clock>(m_clock);
    provide(m_motion);
    provide(m_prefs);
    provide(m_reduceMotion);
    m_window->setColor(Qt::black);
    m_window->resize(size);
}

// The window shows the root but does not own it. It is deleted here, while the engine and the
// instances its bindings may use still exist.
ViewHarness::~ViewHarness()
{
    delete m_root;
}

QQuickItem* ViewHarness::load(const QByteArray& body, const QVariantMap& properties)
{
    QQmlComponent component(&m_engine);
    component.setData(kImports + body, QUrl(QStringLiteral("qrc:/test/View.qml")));
    // Qt 6.4 crashes making a component that did not compile.
    if (!component.isReady()) {
        m_errors = component.errorString();
        return nullptr;
    }
    QObject* object = component.createWithInitialProperties(properties);
    m_root = qobject_cast<QQuickItem*>(object);
    if (!m_root) {
        m_errors = component.errorString();
        delete object;
        return nullptr;
    }
    m_root->setParentItem(m_window->contentItem());
    m_window->show();
    // A window that is never exposed sets errors() but still returns the root, so a non-null
    // result does not rule this out.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        m_errors = QStringLiteral("the window was never exposed");
    return m_root;
}

QQuickItem* ViewHarness::loadType(const QString& type, const QVariantMap& properties, QPointF at)
{
    QQuickItem* item = load(type.toUtf8() + " {}\n", properties);
    if (item)
        item->setPosition(at);
    return item;
}

QQuickItem* ViewHarness::find(const QString& objectName) const
{
    return findItem(m_root, objectName);
}

QStringList ViewHarness::texts(QQuickItem* item) const
{
    QList<QQuickItem*> items;
    // Without a loaded root this leaves the list empty.
    collectTexts(item ? item : m_root, items);
    QStringList out;
    for (QQuickItem* i : std::as_const(items)) {
        if (!i->property("text").toString().isEmpty()
            && i->property("font").value<QFont>().family() != QLatin1String("Material Icons"))
            out.append(i->property("text").toString());
    }
    return out;
}

QQuickItem* ViewHarness::textItem(const QString& text) const
{
    QList<QQuickItem*> items;
    collectTexts(m_root, items);
    for (QQuickItem* i : std::as_const(items)) {
        // Needs the whole text to match. Symbol glyphs are not skipped here, unlike in texts().
        if (i->property("text").toString() == text)
            return i;
    }
    return nullptr;
}

QString ViewHarness::shotPath(const QString& name) const
{
    // Qualified, because the member hides the free function of the same name.
    return Testing::shotPath(m_shotsFolder, name);
}

QImage ViewHarness::grab(const QString& name)
{
    QImage image = m_window->grabWindow();
    if (!name.isEmpty())
        image.save(shotPath(name));
    return image;
}

QImage ViewHarness::grabItem(QQuickItem* item, const QString& name)
{
    const QSharedPointer<QQuickItemGrabResult> result = item->grabToImage();
    // Qt returns null when it cannot start the grab. The picture itself arrives later, with the
    // ready signal, so the wait below has to run events; after 5 s an empty image is returned.
    if (!result)
        return {};
    bool ready = false;
    QObject::connect(result.data(), &QQuickItemGrabResult::ready, [&ready] { ready = true; });
    if (!QTest::qWaitFor([&] { return ready; }, 5000))
        return {};
    // Not premultiplied, so a half-transparent red reads as full red with half alpha.
    QImage image = result->image().convertToFormat(QImage::Format_ARGB32);
    if (!name.isEmpty())
        image.save(shotPath(name));
    return image;
}

QColor ViewHarness::pixel(const QImage& image, QQuickItem* item, QPointF local) const
{
    return image.pixelColor(item->mapToScene(local).toPoint());
}

QRect ViewHarness::area(QQuickItem* item)
{
    // Rounds outwards to cover partly filled edge pixels: x from 10.4 to 30.4 becomes columns 10
    // to 30.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}

bool ViewHarness::shows(const QImage& image, QQuickItem* item, const QColor& colour, int tolerance) const
{
    return count(image, area(item), colour, tolerance) > 0;
}

int ViewHarness::count(const QImage& image, QRect area, const QColor& colour, int tolerance)
{
    int found = 0;
    // Keeps the reads inside the image; an area wholly outside becomes empty and counts 0.
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (near(image.pixelColor(x, y), colour, tolerance))
                ++found;
        }
    }
    return found;
}

int ViewHarness::brightest(const QImage& image, QRect area)
{
    // Also the result for an area outside the image, so 0 does not prove that something black was
    // drawn.
    int best = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, qGray(image.pixel(x, y)));
    }
    return best;
}

int ViewHarness::litPixels(const QImage& image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // qGray() weighs blue least: (0, 0, 40) gives 6 and is not counted, while (13, 13, 13)
            // gives 13 and is.
            if (qGray(image.pixel(x, y)) > 12)
                ++lit;
        }
    }
    return lit;
}

// Each channel is held to the tolerance by itself and alpha is ignored. With 6, (6, 6, 6) is near
// black but (7, 0, 0) is not.
bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

std::unique_ptr<Platform::ReduceMotion> fixedReduceMotion(bool on)
{
    // Set only while the object is made, so that one made later does not pick it up. The unnamed
    // bus connection is not connected, which keeps the desktop's setting out.
    qputenv("QUILLMERE_REDUCE_MOTION", on ? "1" : "0");
    auto source = std::make_unique<Platform::ReduceMotion>(QDBusConnection(QString()));
    qunsetenv("QUILLMERE_REDUCE_MOTION");
    return source;
}

} // namespace Testing
