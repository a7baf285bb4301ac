/*
 * Checks how Form1 brings up its product-page browser. The web view is made only after the window
 * is shown, and only once. A product address that refuses the connection or never answers gives
 * way to the bundled page. Each test builds its own Form1 over fresh TestServices, with the
 * process-exit hook replaced so the test process keeps running.
 */
#include "platform/WebSettingsStore.h"
#include "support/TestServices.h"
#include "workbench/Form1.h"
#include "Form1Fixture.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

using workbench::Form1;

namespace {

// The bundled page's address as a URL, to compare with the view's url.
const QUrl bundledPage() { return QUrl(platform::WebSettingsStore::bundledProductPage()); }

// The browser the module made: a web view.
QWebEngineView* view(const Form1& window)
{
    // qobject_cast yields null if wbc is not a web view. EXPECT_NE records the failure, but the
    // null is still returned.
    auto* web = qobject_cast<QWebEngineView*>(window.wbc());
    EXPECT_NE(web, nullptr);
    return web;
}

std::unique_ptr<Form1> windowShowing(testsupport::TestServices& services, const QString& productPage)
{
    // The address goes into the services before the window is built.
    services.services().web.productPageAddress = productPage;
    auto window = std::make_unique<Form1>(services.services());
    // A no-op exit hook keeps the window from ending the test process.
    window->setProcessExit([] {});
    window->show();
    EXPECT_TRUE(Form1Fixture::waitForBrowserOf(*window));
    return window;
}

} // namespace

TEST(ProductPage, StartUpDoesNotWaitForTheBrowser)
{
    testsupport::TestServices services;
    Form1 window(services.services());
    window.setProcessExit([] {});
    // Built and loaded without the browser; it comes after the window has been shown and painted.
    EXPECT_EQ(window.wbc(), nullptr);
    EXPECT_EQ(window.findChild<QWebEngineView*>(), nullptr);
    QSignalSpy created(&window, &Form1::browserCreated);
    window.show();
    EXPECT_EQ(window.wbc(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Waits up to ten seconds for browserCreated after the window is exposed.
    ASSERT_TRUE(created.wait(10000));
    ASSERT_NE(window.wbc(), nullptr);
    EXPECT_EQ(view(window)->objectName(), QStringLiteral("wbc"));
    EXPECT_FALSE(view(window)->isHidden());
    // Only once.
    window.createBrowser();
    EXPECT_EQ(window.findChildren<QWebEngineView*>().size(), 1);
    EXPECT_EQ(created.size(), 1);
}

TEST(ProductPage, BundledPageShowsWithoutANetwork)
{
    testsupport::TestServices services;
    auto window = windowShowing(services, platform::WebSettingsStore::bundledProductPage());
    QSignalSpy finished(view(*window), &QWebEngineView::loadFinished);
    ASSERT_TRUE(finished.wait(20000));
    // loadFinished's first argument is the success flag.
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(view(*window)->url(), bundledPage());
    QTRY_COMPARE_WITH_TIMEOUT(view(*window)->title(), QStringLiteral("Tolvane软件"), 10000);
}

TEST(ProductPage, AnAddressThatFailsGivesWayToTheBundledPage)
{
    // A port that was just free and is closed again refuses the connection.
    QTcpServer probe;
    // Listening on localhost picks a free port. Closing it right away leaves a port that refuses
    // connections.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    testsupport::TestServices services;
    auto window = windowShowing(services, QStringLiteral("http://127.0.0.1:%1/").arg(port));
    QTRY_COMPARE_WITH_TIMEOUT(view(*window)->url(), bundledPage(), 20000);
}

TEST(ProductPage, AnAddressThatDoesNotAnswerIsStoppedAfterAFewSeconds)
{
    // Accepts connections and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket*> held;
    // Sockets are kept so each connection stays open and unanswered.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            held.push_back(socket);
    });

    testsupport::TestServices services;
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort());
    auto window = windowShowing(services, address);
    // The window is built while the page is still loading.
    EXPECT_NE(view(*window)->url(), bundledPage());
    // Allows the product-page timeout plus 15 seconds of slack before the bundled page must show.
    QTRY_COMPARE_WITH_TIMEOUT(view(*window)->url(), bundledPage(), Form1::productPageTimeoutMs + 15000);
    // Shows the browser did connect. The fallback therefore came from the timeout, not from a
    // refused connection.
    EXPECT_FALSE(held.empty()) << "the browser never asked the silent address";
}
