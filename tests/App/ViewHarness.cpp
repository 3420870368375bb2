/*
 * Renders QML snippets in a window and lets a test move animation time by hand. load() puts the
 * root item into the window, after which find() and grab() work on it, while AnimationStepper
 * replaces Qt's animation clock for as long as it exists. A global test environment points the
 * home and XDG folders into a temporary directory before the first test runs.
 */
#include "ViewHarness.h"

#include "ItemTree.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace Testing {

namespace {
// Log lines of the code under test go to a throwaway home, never the real one.
class PrivateHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            qputenv(name, (m_home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
    }

private:
    QTemporaryDir m_home;
};
// GoogleTest takes ownership of the environment, and registering it during static initialisation
// gets it in before the tests start.
[[maybe_unused]] const auto* const kPrivateHome = ::testing::AddGlobalTestEnvironment(new PrivateHome);
} // namespace

namespace {
class Forever : public QAbstractAnimation {
public:
    // -1 means no defined end, so the animation runs until stop().
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override {}
};
} // namespace

AnimationStepper::AnimationStepper() : m_keepAlive(std::make_unique<Forever>())
{
    // The driver has to be in place before the endless animation starts, so that the animation
    // runs on it from its first frame.
    install();
    m_keepAlive->start();
    QCoreApplication::processEvents();
}

AnimationStepper::~AnimationStepper()
{
    m_keepAlive->stop();
    uninstall();
}

void AnimationStepper::step(double seconds)
{
    // Rounds to whole milliseconds: from 0, step(0.05) ends at 50 after frames at 16, 32, 48 and
    // 50.
    const qint64 end = m_elapsed + qint64(seconds * 1000.0 + 0.5);
    // Newly started animations join the timer on the next pass of the event loop.
    QCoreApplication::processEvents();
    while (m_elapsed < end) {
        m_elapsed = std::min<qint64>(m_elapsed + 16, end);
        advance();
        QCoreApplication::processEvents();
    }
}

ViewHarness::ViewHarness(QSize size) : m_window(std::make_unique<QQuickWindow>())
{
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_window->setColor(Qt::black);
    m_window->resize(size);
}

ViewHarness::~ViewHarness()
{
    // setParentItem() sets only the visual parent, so the root is deleted here, before the members
    // destroy the window and the engine it uses.
    delete m_root;
}

QQuickItem* ViewHarness::load(const QByteArray& body, const QVariantMap& properties)
{
    QQmlComponent component(&m_engine);
    component.setData("import QtQuick\nimport Quillmere\n" + body, QUrl(QStringLiteral("qrc:/test/View.qml")));
    QObject* object = component.createWithInitialProperties(properties);
    if (!object) {
        m_errors = component.errorString();
        return nullptr;
    }
    m_root = qobject_cast<QQuickItem*>(object);
    m_root->setParentItem(m_window->contentItem());
    m_window->show();
    QTest::qWaitForWindowExposed(m_window.get());
    return m_root;
}

QQuickItem* ViewHarness::find(const QString& objectName) const
{
    return findItem(m_root, objectName);
}

QImage ViewHarness::grab(const QString& name)
{
    QImage image = m_window->grabWindow();
    if (!name.isEmpty()) {
        QDir().mkpath(QStringLiteral(QM_SHOTS_DIR));
        image.save(QStringLiteral(QM_SHOTS_DIR "/%1.png").arg(name));
    }
    return image;
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace Testing
