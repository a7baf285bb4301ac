/*
 * Checks Form1's page layout on a shown window once the browser exists. Positions are given in
 * twips and converted through twipsRect, and the tests check which controls sit under others and
 * which lie outside their container. They also cover how option groups and the about-page links
 * behave. Pages are switched through SSTab1. Hit tests call the window's childAt at a control's
 * mapped centre, so a test sees what a click there would reach.
 */
#include "Form1Fixture.h"

#include "merge/panels/OptionChoice.h"
#include "merge/panels/Twips.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using panels::twipsRect;

namespace {

// Whether `widget` is `ancestor` or lies inside it.
bool within(const QWidget* widget, const QWidget* ancestor)
{
    // Walks up the parent chain. A null widget, as when childAt finds nothing, gives false.
    for (; widget; widget = widget->parentWidget())
        if (widget == ancestor)
            return true;
    return false;
}

} // namespace

class PagesTest : public Form1Fixture {
protected:
    void SetUp() override
    {
        Form1Fixture::SetUp();
        // Shown and exposed so childAt and grab see real stacking and pixels.
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Waiting for the browser means wbc exists before page 6 is measured.
        ASSERT_TRUE(waitForBrowser());
        tabs = control<QTabWidget>("SSTab1");
    }

    // Brings the page to the front and answers what the user would hit at the middle of `name`.
    QWidget* topmostAtMiddleOf(int page, const QString& name)
    {
        // The page is switched first, since childAt only finds visible widgets.
        tabs->setCurrentIndex(page);
        auto* target = control<QWidget>(name);
        const QPoint middle = target->mapTo(window.get(), target->rect().center());
        // Returns the deepest visible child at that point, or null if there is none.
        return window->childAt(middle);
    }

    QTabWidget* tabs = nullptr;
};

TEST_F(PagesTest, PageControlsAreMeasuredFromTheTabControl)
{
    struct Case {
        int page;
        const char* name;
        QRect twips;  // left, top, width, height from SSTab1's top-left corner
    };
    // Rectangles are in twips. Command9 starts at 8850, below Frame1's bottom at 480 + 6255 =
    // 6735, which the outside-container test relies on.
    const Case cases[] = {
        {0, "Frame5", {240, 480, 12375, 6255}},
        {1, "Frame1", {120, 480, 12495, 6255}},
        {1, "List2", {360, 1080, 3975, 5655}},
        {1, "cmdAdd3", {3480, 2280, 615, 495}},
        {1, "Command9", {8880, 8850, 1935, 615}},
        {2, "Frame3", {120, 480, 12615, 6255}},
        {3, "Frame17", {8040, 720, 4335, 4935}},
        {3, "charulist", {240, 720, 7455, 5880}},
        {3, "Command18", {8040, 5760, 4335, 855}},
        {3, "Frame22", {120, 480, 12375, 6255}},
        {4, "Command30", {3600, 2160, 1455, 495}},
        {4, "Frame11", {2640, 5760, 7695, 975}},
        {5, "Frame23", {360, 720, 12255, 5895}},
        {5, "fenbiao", {600, 1200, 8655, 3495}},
        {6, "wbc", {360, 720, 7290, 5775}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tabs->setCurrentIndex(c.page);
        auto* widget = control<QWidget>(c.name);
        const QRect expected = twipsRect(c.twips.x(), c.twips.y(), c.twips.width(), c.twips.height());
        // mapTo(tabs) measures from SSTab1's corner through any frames in between, not from the
        // direct parent.
        EXPECT_EQ(QRect(widget->mapTo(tabs, QPoint(0, 0)), widget->size()), expected);
    }
}

TEST_F(PagesTest, ControlsInFramesAreMeasuredFromTheirFrame)
{
    struct Case {
        const char* name;
        const char* frame;
        QRect twips;
    };
    const Case cases[] = {
        {"sheetchoose", "Frame1", {5040, 600, 3735, 4755}},
        {"Combo2", "Frame1", {9720, 240, 735, 315}},
        {"biaoweilist", "Frame1", {10440, 600, 1695, 4755}},
        {"Command1", "Frame1", {8760, 5400, 3375, 735}},
        {"jielonglist", "Frame3", {240, 360, 9015, 5655}},
        {"quanbu", "Frame10", {120, 360, 1815, 195}},
        {"Combo5", "Frame4", {1320, 840, 1455, 315}},
        {"Command8", "Frame3", {9360, 5280, 3015, 735}},
        {"bufen0", "Frame17", {240, 1080, 1695, 255}},
        {"PBar3", "Frame18", {720, 240, 7335, 255}},
        {"Option5", "Frame24", {240, 1440, 1575, 195}},
        {"Option7", "Frame24", {9360, 480, 1935, 255}},
        {"Label2(1)", "jielong", {720, 1200, 2175, 1215}},
        {"Picture2", "Frame16", {240, 720, 7215, 1095}},
        {"Label9", "Frame11", {600, 360, 4935, 375}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* widget = control<QWidget>(c.name);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(c.frame));
        // Here geometry is relative to the direct parent, whose object name must match the listed
        // frame. Names such as Label2(1) are used as they stand.
        EXPECT_EQ(widget->geometry(), twipsRect(c.twips.x(), c.twips.y(), c.twips.width(), c.twips.height()));
    }
}

TEST_F(PagesTest, CoveredControlsStayCovered)
{
    struct Case {
        int page;
        const char* covered;
        const char* cover;
    };
    // On the named page, the centre of each covered control must hit its cover or a child of the
    // cover.
    const Case cases[] = {
        {0, "Frame8", "List1"},        {0, "Option1", "List1"},       {0, "Label3", "List1"},
        {1, "cmdAdd3", "List2"},       {1, "cmddel3", "List2"},       {1, "Frame6", "List2"},
        {1, "pBar1", "List2"},         {1, "Command4", "List2"},      {1, "Command20", "Frame1"},
        {1, "List3", "Frame1"},        {2, "Prog1", "jielonglist"},   {2, "PBar2", "jielonglist"},
        {2, "List9", "jielonglist"},   {3, "Frame18", "charulist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.covered);
        QWidget* hit = topmostAtMiddleOf(c.page, c.covered);
        // On failure, prints the hit widget's object name, or "nothing" when childAt found no
        // widget.
        EXPECT_TRUE(within(hit, control<QWidget>(c.cover))) << (hit ? hit->objectName().toStdString() : "nothing");
    }
}

TEST_F(PagesTest, CoveredControlsLeaveNoTraceOnScreen)
{
    // What the user sees of a page does not change when a covered control is taken away.
    struct Case {
        int page;
        const char* covered;
    };
    const Case cases[] = {{3, "Frame18"}, {1, "Command20"}, {1, "List3"}, {2, "Frame15"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.covered);
        tabs->setCurrentIndex(c.page);
        auto* covered = control<QWidget>(c.covered);
        // grab renders the current page. Hiding the covered control and grabbing again must give
        // identical pixels.
        const QImage with = tabs->currentWidget()->grab().toImage();
        covered->hide();
        const QImage without = tabs->currentWidget()->grab().toImage();
        // Shown again so later cases and tests keep the original layout.
        covered->show();
        EXPECT_TRUE(with == without);
    }
}

TEST_F(PagesTest, ControlsOutsideTheirContainerCannotBeSeen)
{
    // Below the pages' bottom edge, or beyond a frame's edge: no part lies inside the container.
    struct Case {
        const char* name;
        const char* container;
    };
    const Case cases[] = {
        {"Command9", "SSTab1"}, {"Command16", "SSTab1"}, {"Command17", "SSTab1"}, {"Frame13", "SSTab1"},
        {"Command22", "SSTab1"}, {"Option7", "Frame24"},  {"List12", "client"},   {"List11", "client"},
        {"Combo6", "client"},   {"Picture1", "client"},   {"Text8", "client"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* widget = control<QWidget>(c.name);
        auto* container = control<QWidget>(c.container);
        // Both rectangles are in window coordinates, so nested containers compare fairly.
        const QRect place(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
        const QRect area(container->mapTo(window.get(), QPoint(0, 0)), container->size());
        // No overlap at all, so not even a sliver of the control lies inside the container.
        EXPECT_FALSE(place.intersects(area));
    }
}

TEST_F(PagesTest, EverySumPanelControlIsReachable)
{
    // Page 6 holds the sum panel. Each control must lie wholly inside the page and be the topmost
    // widget at its own centre.
    tabs->setCurrentIndex(6);
    const QRect page(tabs->currentWidget()->mapTo(window.get(), QPoint(0, 0)), tabs->currentWidget()->size());
    for (const char* name : {"caiwu0", "Command25", "Command26", "Command32", "Command33", "caiwu1", "Command21",
                             "Command23", "Command24"}) {
        SCOPED_TRACE(name);
        auto* widget = control<QWidget>(name);
        const QRect place(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
        EXPECT_TRUE(page.contains(place));
        EXPECT_TRUE(within(window->childAt(place.center()), widget));
    }
    auto* wbc = control<QWidget>("wbc");
    // The browser wbc and SumPanel must not overlap, so the web view cannot hide any sum control.
    EXPECT_FALSE(QRect(wbc->mapTo(window.get(), QPoint(0, 0)), wbc->size())
                     .intersects(QRect(control<QWidget>("SumPanel")->mapTo(window.get(), QPoint(0, 0)),
                                       control<QWidget>("SumPanel")->size())));
    EXPECT_EQ(control<QPushButton>("Command24")->text(), QStringLiteral("开始合并"));
}

TEST_F(PagesTest, LegendShowsOneExplanationAtATime)
{
    struct Case {
        const char* option;
        const char* shown;
    };
    const Case cases[] = {
        {"Option6", "charu"}, {"Option5", "jielong"}, {"Option7", "qiuhe"}, {"Option4", "fenbiao"},
    };
    // Page 5 holds the legend options and their four explanation groups.
    tabs->setCurrentIndex(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        auto* option = control<QRadioButton>(c.option);
        // Option7 lies outside its frame, so code chooses it; the others are clicked.
        if (option->objectName() == QLatin1String("Option7"))
            panels::choose(option);
        else
            QTest::mouseClick(option, Qt::LeftButton);
        // After each choice, exactly one of the four displays is visible: the one paired with that
        // option.
        for (const char* display : {"fenbiao", "jielong", "charu", "qiuhe"})
            EXPECT_EQ(control<QWidget>(display)->isVisible(), qstrcmp(display, c.shown) == 0) << display;
        // The four options act as one exclusive group, and only the last chosen stays checked.
        for (const char* other : {"Option4", "Option5", "Option6", "Option7"})
            EXPECT_EQ(control<QRadioButton>(other)->isChecked(), qstrcmp(other, c.option) == 0) << other;
    }
    // The explanation groups carry their own window colours and captions.
    EXPECT_EQ(control<QGroupBox>("charu")->palette().color(QPalette::Window), QColor(255, 128, 0));
    EXPECT_EQ(control<QGroupBox>("jielong")->palette().color(QPalette::Window), QColor(192, 192, 0));
    EXPECT_EQ(control<QGroupBox>("fenbiao")->title(), QStringLiteral("合并模式说明：分表组合模式"));
    EXPECT_EQ(control<QLabel>("Label2(2)")->text(), QStringLiteral("各个工作表独立插入到合并文件中，保持工作表独立性；"));
}

TEST_F(PagesTest, AboutPageLinksOpenTheSettings)
{
    tabs->setCurrentIndex(4);
    // The address and chat link come from the fake services, and Label9 shows the same address.
    const platform::WebSettings& web = services.services().web;
    auto* label9 = control<QLabel>("Label9");
    EXPECT_EQ(label9->text(), web.webSiteAddress);
    // Underlined to look like a link.
    EXPECT_TRUE(label9->font().underline());

    QTest::mouseClick(control<QPushButton>("Command30"), Qt::LeftButton);
    QTest::mouseClick(label9, Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>("Command31"), Qt::LeftButton);
    // The three clicks open, in order, the web site twice (button, then label) and then the chat
    // link.
    EXPECT_EQ(services.desktop.opened, QStringList({web.webSiteAddress, web.webSiteAddress, web.chatContactLink}));
}

TEST_F(PagesTest, SheetPositionOptionsEnableTheirLists)
{
    auto* jielonglist = control<QListWidget>("jielonglist");
    auto* charulist = control<QListWidget>("charulist");

    tabs->setCurrentIndex(2);
    // On page 2, clicking bufen enables jielonglist. Choosing quanbu disables it again and
    // unchecks bufen.
    QTest::mouseClick(control<QRadioButton>("bufen"), Qt::LeftButton);
    EXPECT_TRUE(jielonglist->isEnabled());
    panels::choose(control<QRadioButton>("quanbu"));
    EXPECT_FALSE(jielonglist->isEnabled());
    EXPECT_FALSE(control<QRadioButton>("bufen")->isChecked());

    tabs->setCurrentIndex(3);
    // Page 3 pairs bufen0 and quanbu0 with charulist in the same way, mixing choose with a real
    // click.
    panels::choose(control<QRadioButton>("bufen0"));
    EXPECT_TRUE(charulist->isEnabled());
    QTest::mouseClick(control<QRadioButton>("quanbu0"), Qt::LeftButton);
    EXPECT_FALSE(charulist->isEnabled());
    // Ticks survive while the list is disabled.
    EXPECT_EQ(charulist->count(), 31);
}
