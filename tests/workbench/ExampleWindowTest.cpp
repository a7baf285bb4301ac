// The example window from both chain pages, and the links of the about page and the menus.
#include "app/Startup.h"
#include "support/TestServices.h"
#include "support/WidgetLookup.h"
#include "workbench/Form1.h"
#include "workbench/Form2.h"
#include "workbench/LinkOpener.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::require;

namespace {

// Counts the top-level widgets that are Form2. This shows how many example windows exist,
// independent of what exampleWindow() currently returns.
int form2Count()
{
    int count = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<workbench::Form2*>(top))
            ++count;
    return count;
}

} // namespace

// The main window as the program wires it: report window and merge launcher included.
class ExampleWindowTest : public ::testing::Test {
protected:
    // The exposure wait succeeds only if createMainWindow has already shown the window, because
    // SetUp never calls show. The empty exit hook keeps a close from ending the test process.
    void SetUp() override
    {
        window = app::createMainWindow(services.services());
        window->setProcessExit([] {});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        tabs = require<QTabWidget>(window.get(), "SSTab1");
    }

    // The page is brought to the front first, because the named button sits on that page.
    void clickOnPage(int page, const char* button)
    {
        tabs->setCurrentIndex(page);
        QTest::mouseClick(require<QPushButton>(window.get(), button), Qt::LeftButton);
    }

    // Returns null until a chain-page button first opens the example window, and again once the
    // close box has destroyed it.
    workbench::Form2* form2() const { return window->exampleWindow()->window(); }

    testsupport::TestServices services;
    std::unique_ptr<workbench::Form1> window;
    QTabWidget* tabs = nullptr;
};

TEST_F(ExampleWindowTest, BothPagesShowOneWindowBesideTheMainWindow)
{
    EXPECT_EQ(form2(), nullptr);
    // Command19 on page 1 and Command15 on page 2 must lead to the same window.
    clickOnPage(1, "Command19");
    workbench::Form2* first = form2();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(first->isModal());

    clickOnPage(2, "Command15");
    // A second request reuses the existing window, and form2Count confirms that no other Form2 was
    // created.
    EXPECT_EQ(form2(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(form2Count(), 1);

    EXPECT_EQ(first->windowTitle(), QStringLiteral("OSKEL"));
    EXPECT_EQ(first->size(), workbench::Form2::clientSize());
    // Neither the minimize hint nor the maximize hint may be set.
    EXPECT_FALSE(first->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(require<QGroupBox>(first, "Frame1")->title(), QStringLiteral("示例"));
    EXPECT_EQ(require<QPushButton>(first, "Command2")->text(), QStringLiteral("关闭"));
}

TEST_F(ExampleWindowTest, CloseHidesAndTheCloseBoxDestroys)
{
    clickOnPage(1, "Command19");
    // The QPointer turns null when the widget is deleted, which is how the close box's destruction
    // is observed.
    QPointer<workbench::Form2> first = form2();
    const QImage picture = require<QLabel>(first.data(), "Picture1")->pixmap().toImage();
    EXPECT_FALSE(picture.isNull());

    // Command2 only hides the window, and the next request shows the same instance again.
    QTest::mouseClick(require<QPushButton>(first.data(), "Command2"), Qt::LeftButton);
    EXPECT_FALSE(first->isVisible());
    clickOnPage(2, "Command15");
    EXPECT_EQ(form2(), first.data());
    EXPECT_TRUE(first->isVisible());

    // QTRY_VERIFY polls because the deletion may happen only after close() has returned to the
    // event loop.
    first->close();
    QTRY_VERIFY(first.isNull());
    EXPECT_EQ(form2Count(), 0);
    clickOnPage(1, "Command19");
    ASSERT_NE(form2(), nullptr);
    EXPECT_TRUE(form2()->isVisible());
    // The recreated window shows the same picture, compared as QImage.
    EXPECT_EQ(require<QLabel>(form2(), "Picture1")->pixmap().toImage(), picture);
    EXPECT_EQ(form2Count(), 1);
}

TEST_F(ExampleWindowTest, EveryLinkOpensItsSettingOrSaysWhereItGoes)
{
    const platform::WebSettings& web = services.services().web;
    const auto trigger = [this](const char* name) { require<QAction>(window.get(), name)->trigger(); };
    // All five link paths run twice. Once the desktop double accepts each address. Once it
    // refuses, and each attempt then yields one noOpenerMessage.
    for (bool accepts : {true, false}) {
        SCOPED_TRACE(accepts ? "opened" : "nothing opens it");
        services.desktop.accepts = accepts;
        services.desktop.opened.clear();
        services.messages.shown.clear();
        trigger("visit");
        clickOnPage(4, "Command30");
        QTest::mouseClick(require<QLabel>(window.get(), "Label9"), Qt::LeftButton);
        trigger("lianxi");
        clickOnPage(4, "Command31");
        // The order matches the triggers above. "visit", Command30 and Label9 go to the web site,
        // while "lianxi" and Command31 go to the chat link.
        const QStringList expected{web.webSiteAddress, web.webSiteAddress, web.webSiteAddress, web.chatContactLink,
                                   web.chatContactLink};
        EXPECT_EQ(services.desktop.opened, expected);
        if (accepts) {
            EXPECT_TRUE(services.messages.shown.empty());
        } else {
            QStringList messages;
            for (const QString& target : expected)
                messages << workbench::noOpenerMessage(target);
            EXPECT_EQ(services.messages.texts(), messages);
            EXPECT_TRUE(services.messages.texts().front().contains(web.webSiteAddress));
        }
    }
}
