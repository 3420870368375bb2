#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QuillmereModules.h>

QUILLMERE_IMPORT_QML_MODULES;

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // CTest discovers the tests by running this binary at build time, without the
    // ENVIRONMENT of the tests, so default to the offscreen platform here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Every test binary gets a throwaway home, so no test can write a developer's real
    // preferences, log, hooks or agent settings. The runtime folder stays: the test
    // session's audio server and bus live there.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quillmere-home-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_STATE_HOME", root + "/.local/state");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    qputenv("XDG_DATA_HOME", root + "/.local/share");

    QGuiApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
