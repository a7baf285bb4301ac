// The chain page on the real main window, wired by the program's own start-up: the sheet choice
// panel's rebuilds, counts, ticks and row alignment, and the start of the merge from the page.
#include "ChainTestSupport.h"
#include "MergeTestSupport.h"
#include "app/Startup.h"
#include "merge/panels/ChainPanel.h"
#include "support/TestServices.h"
#include "support/WidgetLookup.h"
#include "workbench/Form1.h"
#include "workbench/Form3.h"
#include "workbench/MergeLauncher.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::require;

namespace {

// Collects the row texts in list order, so a whole list can be checked against one expected
// QStringList. An empty list gives an empty result.
QStringList texts(const QListWidget* list)
{
    QStringList rows;
    for (int r = 0; r < list->count(); ++r)
        rows << list->item(r)->text();
    return rows;
}

// A row counts as ticked only when its state is Qt::Checked. A partially checked row reads as
// false.
QList<bool> ticks(const QListWidget* list)
{
    QList<bool> rows;
    for (int r = 0; r < list->count(); ++r)
        rows << (list->item(r)->checkState() == Qt::Checked);
    return rows;
}

// A click on a row's text, away from its check box.
void clickRow(QListWidget* list, int row, bool twice = false)
{
    // The point lies 4 pixels inside the row's right edge, at its vertical centre, so the press
    // lands on the text and not on the check box.
    const QRect rect = list->visualItemRect(list->item(row));
    const QPoint at(rect.right() - 4, rect.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    // The double click follows the plain click at the same point, as a real user's double click
    // would.
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// A pick from the combo box's list, as the user makes it.
void pick(QComboBox* combo, const QString& item)
{
    // findText needs an exact match. A missing item fails the assertion, which returns from this
    // void helper before anything is set.
    const int index = combo->findText(item);
    ASSERT_GE(index, 0);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace

// Each test gets a fresh main window built by the program's own start-up with the test services.
// The window is switched to its second tab, and the chain panel with its four lists is cached.
class ChainPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = app::createMainWindow(services.services());
        // The exit action is swapped for a lambda that does nothing, so a code path that would end
        // the process leaves the test running.
        window->setProcessExit([] {});
        // Tab 1 holds the chain panel. It must be shown for List2CoversTheControlsUnderIt, which
        // checks isVisible and hit-tests with childAt.
        window->SSTab1()->setCurrentIndex(1);
        panel = window->chainPanel();
        List2 = panel->List2();
        sheetchoose = panel->sheetchoose();
        biaotoulist = panel->biaotoulist();
        biaoweilist = panel->biaoweilist();
        const QString program = services.services().paths.programDir;
        // The program directory is created before writeBook puts a one-sheet book named test.xlsx
        // and another named test00.xls into it.
        QDir().mkpath(program);
        mergetest::writeBook(program + "/test.xlsx", {{"Sheet1", {}}});
        mergetest::writeBook(program + "/test00.xls", {{"Sheet1", {}}});
    }

    void TearDown() override { window.reset(); }

    // List2 as the file page fills it: one unticked row per name.
    void fillList2(const QStringList& names)
    {
        // Clearing first makes a refill replace the rows. AddAllTakesEveryRowAndClearAllEmpties
        // relies on such a refill leaving sheetchoose as it was.
        List2->clear();
        for (const QString& name : names) {
            auto* item = new QListWidgetItem(name);
            // Rows start unticked. The tests then tick them one by one with setCheckState, and the
            // panel rebuilds sheetchoose from those tick changes.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            List2->addItem(item);
        }
    }

    // Writes a workbook under the services root and appends its native path as a ticked row of the
    // main window's List1. The path is returned so the report's rows can be matched exactly.
    QString addSource(const QString& name, const std::vector<mergetest::SheetSpec>& sheets)
    {
        const QString path = QDir::toNativeSeparators(services.root() + "/sources/" + name);
        mergetest::writeBook(path, sheets);
        // Passing the list to the item's constructor appends the item to that list.
        auto* item = new QListWidgetItem(path, require<QListWidget>(window.get(), "List1"));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        return path;
    }

    // The services record shown messages and opened files in place of real dialogs and a desktop.
    // The widget pointers belong to the window.
    testsupport::TestServices services;
    std::unique_ptr<workbench::Form1> window;
    panels::ChainPanel* panel = nullptr;
    QListWidget* List2 = nullptr;
    QListWidget* sheetchoose = nullptr;
    QListWidget* biaotoulist = nullptr;
    QListWidget* biaoweilist = nullptr;
};

TEST_F(ChainPage, List2CoversTheControlsUnderIt)
{
    ASSERT_TRUE(List2->isVisible());
    for (const char* name : {"cmdAdd3", "cmddel3", "Frame6", "pBar1", "Command4"}) {
        auto* covered = require<QWidget>(panel, name);
        // childAt takes panel coordinates, so each control's centre is mapped into the panel
        // first.
        const QPoint centre = covered->mapTo(panel, covered->rect().center());
        QWidget* top = panel->childAt(centre);
        // isAncestorOf also accepts List2's own children, such as its viewport, as the widget hit
        // at that point.
        EXPECT_TRUE(top == List2 || List2->isAncestorOf(top)) << name;
    }
    // The three lists stand side by side with the same top and height, so their rows line up.
    EXPECT_EQ(sheetchoose->y(), biaotoulist->y());
    EXPECT_EQ(sheetchoose->y(), biaoweilist->y());
    EXPECT_EQ(sheetchoose->height(), biaotoulist->height());
    EXPECT_EQ(sheetchoose->height(), biaoweilist->height());
    // These controls must be the topmost widget at their own centre, so List2 does not cover them.
    for (const char* name : {"Command1", "Command2", "Command3", "cmdAddAll3", "cmddelall3", "Combo2", "Combo3"}) {
        auto* shown = require<QWidget>(panel, name);
        QWidget* top = panel->childAt(shown->mapTo(panel, shown->rect().center()));
        EXPECT_TRUE(top == shown || shown->isAncestorOf(top)) << name;
    }
}

TEST_F(ChainPage, TickClickAndDoubleClickOnList2RebuildFromTheTickedRows)
{
    fillList2({"甲", "乙", "丙"});
    List2->item(2)->setCheckState(Qt::Checked);
    List2->item(0)->setCheckState(Qt::Checked);
    // Ticking row 2 and then row 0 still gives 甲 before 丙. The rebuild follows List2's order, not
    // the order of ticking.
    EXPECT_EQ(texts(sheetchoose), (QStringList{"甲", "丙"}));
    EXPECT_EQ(texts(biaotoulist), (QStringList{"0", "0"}));
    EXPECT_EQ(texts(biaoweilist), (QStringList{"0", "0"}));
    for (QListWidget* list : {sheetchoose, biaotoulist, biaoweilist})
        EXPECT_EQ(ticks(list), (QList<bool>{true, true}));

    const auto setCountsThenCheck = [&](const char* what, const std::function<void()>& action) {
        pick(panel->Combo2(), "3");
        pick(panel->Combo3(), "2");
        sheetchoose->item(1)->setCheckState(Qt::Unchecked);
        ASSERT_EQ(texts(biaotoulist), (QStringList{"3", "3"})) << what;
        action();
        // Every count back to 0 and every row ticked again.
        EXPECT_EQ(texts(sheetchoose), (QStringList{"甲", "丙"})) << what;
        EXPECT_EQ(texts(biaotoulist), (QStringList{"0", "0"})) << what;
        EXPECT_EQ(texts(biaoweilist), (QStringList{"0", "0"})) << what;
        EXPECT_EQ(ticks(sheetchoose), (QList<bool>{true, true})) << what;
    };
    // Row 1, 乙, is unticked, yet clicking it still rebuilds from the ticked rows 甲 and 丙.
    setCountsThenCheck("click", [&] { clickRow(List2, 1); });
    setCountsThenCheck("double click", [&] { clickRow(List2, 1, true); });
    // cmdAdd3 lies under List2, but click() fires its handler without any hit-testing.
    setCountsThenCheck("the hidden >", [&] { require<QPushButton>(panel, "cmdAdd3")->click(); });

    // With nothing ticked a click empties the three lists.
    List2->item(0)->setCheckState(Qt::Unchecked);
    List2->item(2)->setCheckState(Qt::Unchecked);
    // With no row ticked, the rebuild triggered by this click leaves all three lists empty.
    clickRow(List2, 0);
    EXPECT_EQ(sheetchoose->count(), 0);
    EXPECT_EQ(biaotoulist->count(), 0);
    EXPECT_EQ(biaoweilist->count(), 0);
}

TEST_F(ChainPage, AddAllTakesEveryRowAndClearAllEmpties)
{
    fillList2({"甲", "乙", "丙"});
    // Ticking row 1 first leaves sheetchoose holding only 乙, so the add-all below has to replace
    // that content with all three rows.
    List2->item(1)->setCheckState(Qt::Checked);
    QTest::mouseClick(require<QPushButton>(panel, "cmdAddAll3"), Qt::LeftButton);
    EXPECT_EQ(texts(sheetchoose), (QStringList{"甲", "乙", "丙"}));
    EXPECT_EQ(texts(biaotoulist), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(ticks(biaoweilist), (QList<bool>{true, true, true}));

    require<QPushButton>(panel, "cmddel3")->click();   // "<" has no handler
    // The choice still holds three rows after the click.
    EXPECT_EQ(sheetchoose->count(), 3);

    // Files added later refill List2 but leave the choice as it was.
    fillList2({"新"});
    EXPECT_EQ(texts(sheetchoose), (QStringList{"甲", "乙", "丙"}));

    QTest::mouseClick(require<QPushButton>(panel, "cmddelall3"), Qt::LeftButton);
    EXPECT_EQ(sheetchoose->count(), 0);
    EXPECT_EQ(biaotoulist->count(), 0);
    EXPECT_EQ(biaoweilist->count(), 0);
}

TEST_F(ChainPage, PickedCountsGoIntoTheTickedRowsOnly)
{
    fillList2({"甲", "乙", "丙"});
    require<QPushButton>(panel, "cmdAddAll3")->click();
    sheetchoose->item(1)->setCheckState(Qt::Unchecked);
    pick(panel->Combo2(), "3");
    // Row 1 is unticked, so it keeps its 0 while rows 0 and 2 take 3. The other count list stays
    // untouched.
    EXPECT_EQ(texts(biaotoulist), (QStringList{"3", "0", "3"}));
    EXPECT_EQ(texts(biaoweilist), (QStringList{"0", "0", "0"}));
    pick(panel->Combo3(), "1");
    EXPECT_EQ(texts(biaoweilist), (QStringList{"1", "0", "1"}));
    EXPECT_EQ(ticks(sheetchoose), (QList<bool>{true, false, true}));
    EXPECT_TRUE(services.messages.shown.empty());

    // Typed text is no pick: nothing is written.
    panel->Combo2()->lineEdit()->clear();
    QTest::keyClicks(panel->Combo2()->lineEdit(), "7");
    QTest::keyClick(panel->Combo2()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(texts(biaotoulist), (QStringList{"3", "0", "3"}));

    // "全不选" unticks the names only; a pick then shows the message and changes nothing.
    QTest::mouseClick(require<QPushButton>(panel, "Command3"), Qt::LeftButton);
    EXPECT_EQ(ticks(sheetchoose), (QList<bool>{false, false, false}));
    EXPECT_EQ(ticks(biaotoulist), (QList<bool>{true, true, true}));
    for (QComboBox* combo : {panel->Combo2(), panel->Combo3()}) {
        // The record is cleared before each pick, so the size check counts only that pick's
        // message.
        services.messages.shown.clear();
        pick(combo, "5");
        ASSERT_EQ(services.messages.shown.size(), 1u);
        EXPECT_EQ(services.messages.shown[0].text, "请 勾选 需要设置表头的工作表");
        EXPECT_TRUE(services.messages.shown[0].title.isEmpty());
        EXPECT_EQ(services.messages.shown[0].icon, platform::MessageBoxes::Icon::None);
        EXPECT_EQ(services.messages.shown[0].buttons, platform::MessageBoxes::Buttons::Ok);
    }
    // Neither refused pick changed the counts written earlier.
    EXPECT_EQ(texts(biaotoulist), (QStringList{"3", "0", "3"}));
    EXPECT_EQ(texts(biaoweilist), (QStringList{"1", "0", "1"}));

    QTest::mouseClick(require<QPushButton>(panel, "Command2"), Qt::LeftButton);
    EXPECT_EQ(ticks(sheetchoose), (QList<bool>{true, true, true}));

    // An empty choice shows the message too.
    require<QPushButton>(panel, "cmddelall3")->click();
    services.messages.shown.clear();
    // After cmddelall3 the choice is empty, and a pick still gives one message.
    pick(panel->Combo2(), "2");
    EXPECT_EQ(services.messages.shown.size(), 1u);
}

TEST_F(ChainPage, AClickedRowIsCurrentInAllThreeLists)
{
    fillList2({"甲", "乙", "丙"});
    require<QPushButton>(panel, "cmdAddAll3")->click();
    // Clicking a row in any of the three lists makes that row current in the other two as well.
    clickRow(sheetchoose, 2);
    EXPECT_EQ(biaotoulist->currentRow(), 2);
    EXPECT_EQ(biaoweilist->currentRow(), 2);
    clickRow(biaoweilist, 0);
    EXPECT_EQ(sheetchoose->currentRow(), 0);
    EXPECT_EQ(biaotoulist->currentRow(), 0);
    clickRow(biaotoulist, 1);
    EXPECT_EQ(sheetchoose->currentRow(), 1);
    EXPECT_EQ(biaoweilist->currentRow(), 1);
}

TEST_F(ChainPage, StartButtonMergesTheChosenSheets)
{
    // Only 甲 is ticked, with counts 1 and 1. In the expected result, a4 (the first book's last
    // row) and b1 (the second book's first row) are dropped. 乙 and Sheet1 appear in the result but
    // stay empty.
    const QString a = addSource("a.xlsx", {mergetest::labelled("甲", "a", 4), mergetest::labelled("乙", "p", 3)});
    const QString b = addSource("b.xls", {mergetest::labelled("甲", "b", 4)});
    fillList2({"甲", "乙"});
    List2->item(0)->setCheckState(Qt::Checked);
    pick(panel->Combo2(), "1");
    pick(panel->Combo3(), "1");
    QTest::mouseClick(panel->Command1(), Qt::LeftButton);

    // The report window is found among the top-level widgets. The main window hides while the
    // report is shown.
    auto* report = testsupport::topLevel<workbench::Form3>();
    ASSERT_TRUE(report);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(report->isVisible());
    ASSERT_EQ(report->List1()->count(), 2);
    EXPECT_EQ(report->List1()->item(0)->text(), a + "--------合并OK");
    EXPECT_EQ(report->List1()->item(1)->text(), b + "--------合并OK");
    EXPECT_EQ(report->Ft()->title(), "进度：（2/2）");
    // The bar's maximum is 2, one step for each ticked source in List1. Both frames show 2/2 at
    // the end.
    EXPECT_EQ(panel->pBar1()->maximum(), 2);
    EXPECT_EQ(panel->pBar1()->value(), 2);
    EXPECT_EQ(panel->Frame6()->title(), "进度：（2/2）");
    // The result reaches the test only through the desktop service's record of opened files.
    ASSERT_EQ(services.desktop.opened.size(), 1);
    const QString result = services.desktop.opened[0];
    EXPECT_TRUE(result.endsWith(".xlsx"));
    EXPECT_EQ(chaintest::readBack(result),
              (chaintest::SheetColumns{{"甲", {"a1", "a2", "a3", "b2", "b3", "b4"}}, {"乙", {}}, {"Sheet1", {}}}));
    // The run reads the choice and leaves it as it was.
    EXPECT_EQ(texts(sheetchoose), QStringList{"甲"});
    EXPECT_EQ(texts(biaotoulist), QStringList{"1"});

    // The hidden maintenance button runs the same merge.
    QTest::mouseClick(require<QPushButton>(report, "Command2"), Qt::LeftButton);
    // The record is cleared so that the count covers only the second run.
    services.desktop.opened.clear();
    require<QPushButton>(window.get(), "Command6")->click();
    EXPECT_EQ(services.desktop.opened.size(), 1);
    EXPECT_TRUE(report->isVisible());
}
