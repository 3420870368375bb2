#include "Platform/QtNetworkPath.h"

#include "LogCount.h"

#include <QNetworkInformation>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The test session has no system bus, so NetworkManager is never there: the path falls back
// to GLib's monitor (reachability only) or says it cannot follow the network, once either way.
TEST(QtNetworkPath, WithoutNetworkManagerSaysSoOnceAndKeepsWorking)
{
    const QString fallback = QStringLiteral("Network: NetworkManager is not running");
    const QString none = QStringLiteral("Cannot follow the network because no network information backend works");
    const int before = Testing::logCount(fallback) + Testing::logCount(none);
    Platform::QtNetworkPath path;
    QSignalSpy changed(&path, &Platform::NetworkPath::changed);
    path.start();
    path.start();
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (info && info->backendName().contains(QLatin1String("networkmanager"), Qt::CaseInsensitive))
        GTEST_SKIP() << "NetworkManager answers on this machine";
    EXPECT_EQ(Testing::logCount(fallback) + Testing::logCount(none), before + 1);
    if (!info)
        return;
    // GLib's monitor knows reachability at once and never says Wi-Fi.
    if (QTest::qWaitFor([&] { return !changed.isEmpty(); }, 2000)) {
        ASSERT_TRUE(path.current());
        EXPECT_FALSE(path.current()->wifi);
    }
}

} // namespace
