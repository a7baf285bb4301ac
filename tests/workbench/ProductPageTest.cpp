#include "platform/WebSettingsStore.h"
#include "support/TestServices.h"
#include "workbench/Form1.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

using workbench::Form1;

namespace {

const QUrl bundledPage() { return QUrl(platform::WebSettingsStore::bundledProductPage()); }

std::unique_ptr<Form1> windowShowing(testsupport::TestServices& services, const QString& productPage)
{
    services.services().web.productPageAddress = productPage;
    auto window = std::make_unique<Form1>(services.services());
    window->setProcessExit([] {});
    return window;
}

} // namespace

TEST(ProductPage, BundledPageShowsWithoutANetwork)
{
    testsupport::TestServices services;
    auto window = windowShowing(services, platform::WebSettingsStore::bundledProductPage());
    QSignalSpy finished(window->wbc(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(window->wbc()->url(), bundledPage());
    QTRY_COMPARE_WITH_TIMEOUT(window->wbc()->title(), QStringLiteral("Tolvane软件"), 10000);
}

TEST(ProductPage, AnAddressThatFailsGivesWayToTheBundledPage)
{
    // A port that was just free and is closed again refuses the connection.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    testsupport::TestServices services;
    auto window = windowShowing(services, QStringLiteral("http://127.0.0.1:%1/").arg(port));
    QTRY_COMPARE_WITH_TIMEOUT(window->wbc()->url(), bundledPage(), 20000);
}

TEST(ProductPage, AnAddressThatDoesNotAnswerIsStoppedAfterAFewSeconds)
{
    // Accepts connections and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            held.push_back(socket);
    });

    testsupport::TestServices services;
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort());
    auto window = windowShowing(services, address);
    // The window is built while the page is still loading.
    EXPECT_NE(window->wbc()->url(), bundledPage());
    QTRY_COMPARE_WITH_TIMEOUT(window->wbc()->url(), bundledPage(), Form1::productPageTimeoutMs + 15000);
    EXPECT_FALSE(held.empty()) << "the browser never asked the silent address";
}
