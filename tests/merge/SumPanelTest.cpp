// The sum page's sheet choice: caiwu0's ticks and the arrow buttons rebuild caiwu1 from the
// names List2 holds at the same positions.
#include "merge/panels/Controls.h"
#include "merge/panels/SumPanel.h"
#include "merge/panels/Twips.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// List2 is a sibling of the page, not a child of the panel, and carries the object name List2;
// clearing it alone empties the chosen names in ChoiceOutlivesNewFilesAndClearing.
class SumPanelTest : public ::testing::Test {
protected:
    SumPanelTest()
    {
        // The window takes the tab control's size converted from twips, and the page fills it, so
        // the bounds test measures against the full page.
        window.resize(panels::twipsToPixels(panels::tabControlWidthTwips), panels::twipsToPixels(panels::tabControlHeightTwips));
        List2 = new QListWidget(&window);
        List2->setObjectName("List2");
        page = new QWidget(&window);
        page->setGeometry(window.rect());
        panel = new panels::SumPanel(page);
        fill({"Sheet1", "Sheet2", "Sheet3"});
        // The window is shown so that EveryControlLiesWithinThePage can require each named control
        // to be visible.
        window.show();
    }

    // As adding files does: both lists refilled with the same names, every row unticked.
    void fill(const QStringList& names)
    {
        List2->clear();
        panel->caiwu0()->clear();
        for (const QString& n : names) {
            panels::addCheckRow(List2, n);
            panels::addCheckRow(panel->caiwu0(), n);
        }
    }
    void tick(int row, bool on)
    {
        panel->caiwu0()->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    void click(const char* name)
    {
        // Finds the button by object name; the ASSERT returns from this helper only, and the test
        // goes on after it.
        auto* button = panel->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QStringList chosen() const { return panel->sumSheets(); }

    QWidget window;
    QListWidget* List2 = nullptr;
    QWidget* page = nullptr;
    panels::SumPanel* panel = nullptr;
};

TEST_F(SumPanelTest, TicksGiveTheTickedNamesInWorkbookOrder)
{
    // Ticking row 2 and then row 0 still gives Sheet1 before Sheet3: the order is that of the
    // rows, not of the ticks.
    tick(2, true);
    EXPECT_EQ(chosen(), QStringList{"Sheet3"});
    tick(0, true);
    EXPECT_EQ(chosen(), (QStringList{"Sheet1", "Sheet3"}));
    for (int r = 0; r < panel->caiwu1()->count(); ++r)
        EXPECT_EQ(panel->caiwu1()->item(r)->checkState(), Qt::Checked);
    tick(2, false);
    tick(0, false);
    EXPECT_TRUE(chosen().isEmpty());
}

TEST_F(SumPanelTest, ArrowButtonsRebuildTheChoice)
{
    // ">>" takes every row, a second press adds no duplicates, and any tick in caiwu0 rebuilds the
    // choice from the ticks alone.
    click("Command25");  // ">>"
    EXPECT_EQ(chosen(), (QStringList{"Sheet1", "Sheet2", "Sheet3"}));
    click("Command25");
    EXPECT_EQ(chosen(), (QStringList{"Sheet1", "Sheet2", "Sheet3"})) << "twice is the same as once";
    tick(1, true);
    EXPECT_EQ(chosen(), QStringList{"Sheet2"}) << "a tick replaces what >> took";

    // "<<" empties the choice but leaves caiwu0's tick on row 1; pressing ">" twice then gives
    // Sheet2 once.
    click("Command33");  // "<<"
    EXPECT_TRUE(chosen().isEmpty());
    EXPECT_EQ(panel->caiwu0()->item(1)->checkState(), Qt::Checked);
    click("Command26");  // ">"
    click("Command26");
    EXPECT_EQ(chosen(), QStringList{"Sheet2"});

    for (const char* inert : {"Command32", "Command21", "Command23"})
        click(inert);
    EXPECT_EQ(chosen(), QStringList{"Sheet2"});
    EXPECT_EQ(panel->caiwu0()->item(1)->checkState(), Qt::Checked);
    panel->caiwu1()->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(chosen(), QStringList{"Sheet2"}) << "caiwu1's ticks mean nothing";

    // With no row ticked, ">" leaves the choice empty.
    tick(1, false);
    click("Command26");
    EXPECT_TRUE(chosen().isEmpty()) << "> with nothing ticked";
}

// New files refill caiwu0 unticked and leave the choice; after "清空" empties List2, the rows
// taken by position are empty.
TEST_F(SumPanelTest, ChoiceOutlivesNewFilesAndClearing)
{
    tick(0, true);
    // Refilling the lists keeps the earlier choice, while firstBookSheets follows the new names.
    fill({"其他"});
    EXPECT_EQ(chosen(), QStringList{"Sheet1"});
    EXPECT_EQ(panel->firstBookSheets(), QStringList{"其他"});

    fill({"A", "B", "C"});
    // With List2 empty but caiwu0 still three rows long, each position taken gives an empty name:
    // three for ">>", one for the tick on row 2.
    List2->clear();  // "清空"
    click("Command25");
    EXPECT_EQ(chosen(), (QStringList{"", "", ""}));
    tick(2, true);
    EXPECT_EQ(chosen(), QStringList{""});
}

TEST_F(SumPanelTest, EveryControlLiesWithinThePage)
{
    // The panel's geometry is relative to page, so the page's area is taken from the origin.
    const QRect pageArea = QRect(QPoint(0, 0), page->size());
    EXPECT_TRUE(pageArea.contains(panel->geometry())) << "panel outside the page";
    // Only named direct children are checked, each against the panel's own rect.
    for (QWidget* w : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->objectName().isEmpty())
            continue;
        EXPECT_TRUE(panel->rect().contains(w->geometry())) << w->objectName().toStdString();
        EXPECT_TRUE(w->isVisible() && w->isEnabled()) << w->objectName().toStdString();
    }
    for (const char* name : {"caiwu0", "caiwu1", "Command21", "Command23", "Command24", "Command25", "Command26",
                             "Command32", "Command33"})
        EXPECT_NE(panel->findChild<QWidget*>(name), nullptr) << name;
}

} // namespace

int main(int argc, char** argv)
{
    // The QApplication is created before any test builds widgets.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
