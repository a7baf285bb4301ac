// The report window on its own: its controls, the operations the merges use, and its buttons.
#include "merge/panels/Twips.h"
#include "support/TestServices.h"
#include "support/WidgetLookup.h"
#include "workbench/Form3.h"
#include "workbench/GuiMergeHost.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::require;
using workbench::Form3;

// The main window is shown in SetUp so that tests can see whether the report window hides it or
// brings it back.
class ReportWindow : public ::testing::Test {
protected:
    void SetUp() override { mainWindow.show(); }

    QStringList lines() const
    {
        QStringList texts;
        for (int i = 0; i < form.List1()->count(); ++i)
            texts << form.List1()->item(i)->text();
        return texts;
    }

    testsupport::TestServices services;
    QWidget mainWindow;
    // services and mainWindow are declared first, so they are built before form and destroyed
    // after it. The callback gives the fixed output folder that the view-file button opens when no
    // result has been set.
    Form3 form{services.services(), &mainWindow, [] { return QStringLiteral("/work/OSKEL/OUT/"); }};
};

// Geometry is compared in the form's own twip units through panels::twipsRect, so the test does
// not depend on pixel arithmetic.
TEST_F(ReportWindow, PlacesAndTexts)
{
    EXPECT_EQ(form.windowTitle(), "OSKEL");
    EXPECT_EQ(form.size(), QSize(625, 406));
    EXPECT_EQ(form.List1()->geometry(), panels::twipsRect(240, 1080, 9015, 4125));
    EXPECT_EQ(form.Ft()->geometry(), panels::twipsRect(240, 120, 9015, 975));
    EXPECT_EQ(form.PBar1()->parentWidget(), form.Ft());
    EXPECT_EQ(form.PBar1()->geometry(), panels::twipsRect(120, 360, 8775, 375));
    auto* back = require<QPushButton>(&form, "Command2");
    EXPECT_EQ(back->text(), "返回主界面");
    EXPECT_EQ(back->geometry(), panels::twipsRect(5520, 5280, 3735, 735));
    EXPECT_EQ(require<QGroupBox>(&form, "Frame2")->title(), "报表");
    EXPECT_EQ(require<QLabel>(&form, "xcount")->text(), "选择文件：");
    EXPECT_EQ(require<QLabel>(&form, "hcount")->text(), "合并文件：");
    EXPECT_EQ(require<QPushButton>(&form, "Command1")->text(), "查看文件");
    EXPECT_EQ(require<QPushButton>(&form, "Command4")->text(), "查看合并报表");
    EXPECT_EQ(require<QPushButton>(&form, "Command3")->text(), "查看合并报告");
    // "查看文件" stays within reach; the others lie beyond the client area.
    EXPECT_TRUE(form.rect().contains(require<QWidget>(&form, "Command1")->geometry()));
    for (const char* name : {"Frame2", "Command4", "Command3"})
        EXPECT_FALSE(form.rect().intersects(require<QWidget>(&form, name)->geometry())) << name;
}

TEST_F(ReportWindow, MenuBeforeAnyRunShowsAnEmptyWindowOverTheMainOne)
{
    // The window counts as not loaded until it is first shown; showing it leaves the main window
    // visible and starts empty.
    EXPECT_FALSE(form.isLoaded());
    form.ShowReportWindow();
    EXPECT_TRUE(form.isLoaded());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(form.List1()->count(), 0);
    EXPECT_EQ(form.Ft()->title(), "");
    EXPECT_EQ(form.PBar1()->value(), 0);
}

TEST_F(ReportWindow, OperationsOfARun)
{
    form.clearReport();
    form.setBarMaximum(3);
    for (int i = 0; i < 3; ++i) {
        form.setBarValue(i + 1);
        form.setProgressCaption(QStringLiteral("进度：（%1/3）").arg(i + 1));
        form.addReportLine(QStringLiteral("/s/%1.xls--------合并OK").arg(i));
        form.selectReportLine(i);
    }
    EXPECT_EQ(lines().size(), 3);
    EXPECT_EQ(form.List1()->currentRow(), 2);
    EXPECT_EQ(form.Ft()->title(), "进度：（3/3）");
    EXPECT_EQ(form.PBar1()->maximum(), 3);
    EXPECT_EQ(form.PBar1()->value(), 3);

    // Rows 7 and -1 do not exist, so the selection stays on row 1.
    form.selectReportLine(1);
    form.selectReportLine(7);   // no such line: the selection stays
    form.selectReportLine(-1);
    EXPECT_EQ(form.List1()->currentRow(), 1);

    form.setBarMaximum(0);      // refused by the bar
    EXPECT_EQ(form.PBar1()->maximum(), 3);

    form.clearReport();
    EXPECT_EQ(form.List1()->count(), 0);
    // Clearing removes the lines and also the selection, which goes back to -1.
    EXPECT_EQ(form.List1()->currentRow(), -1);
}

TEST_F(ReportWindow, LongLinesScrollSideways)
{
    form.showModeless();
    form.addReportLine(QString(300, QLatin1Char('x')) + "--------合并OK");
    // Processing pending events lets the list lay out the long line before the scroll bar range is
    // read.
    QTest::qWait(0);
    EXPECT_GT(form.List1()->horizontalScrollBar()->maximum(), 0);
}

// The return button hides the form and shows the main window but keeps the lines; the close box in
// the next test loses them.
TEST_F(ReportWindow, ReturnButtonKeepsTheLines)
{
    form.addReportLine("a--------合并OK");
    form.showModeless();
    mainWindow.hide();
    QTest::mouseClick(require<QPushButton>(&form, "Command2"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(mainWindow.isVisible());
    form.ShowReportWindow();
    EXPECT_EQ(lines(), QStringList{"a--------合并OK"});
}

TEST_F(ReportWindow, CloseBoxHidesAndLosesTheLines)
{
    form.addReportLine("a--------合并OK");
    form.setProgressCaption("进度：（1/1）");
    form.showModeless();
    mainWindow.hide();
    EXPECT_FALSE(form.close());   // handled by hand, so Qt sees no window closing
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(mainWindow.isVisible());
    // The close box resets the lines and the caption and marks the window as not loaded, so the
    // next ShowReportWindow starts empty.
    EXPECT_FALSE(form.isLoaded());
    form.ShowReportWindow();
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(form.Ft()->title(), "");
}

TEST_F(ReportWindow, CloseBoxDoesNothingWhileARunGoesOn)
{
    form.addReportLine("a--------合并OK");
    form.showModeless();
    mainWindow.hide();
    // While a run is marked active, closing is ignored: both windows stay as they were and the
    // line is kept.
    form.setRunActive(true);
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_EQ(lines().size(), 1);
}

TEST_F(ReportWindow, ViewFileOpensTheOutputFolderAfterSwitchingWindows)
{
    form.showModeless();
    mainWindow.hide();
    // The open request is recorded even though the desktop service refuses it, and the window
    // switch happens regardless.
    services.desktop.accepts = false;   // the result is not looked at
    QTest::mouseClick(require<QPushButton>(&form, "Command1"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(services.desktop.opened, QStringList{"/work/OSKEL/OUT/"});
}

TEST_F(ReportWindow, ViewFileOpensTheFolderOfTheLastResult)
{
    const QString result = QDir::toNativeSeparators(services.root() + "/OSKEL/TEMP/VQOSKEL03051409.xlsx");
    // A last result sets the button's tooltip to its full path, and the button then opens that
    // file's folder in native separators instead of the fixed output folder.
    form.setLastResult(result);
    EXPECT_EQ(require<QPushButton>(&form, "Command1")->toolTip(), result);
    form.showModeless();
    QTest::mouseClick(require<QPushButton>(&form, "Command1"), Qt::LeftButton);
    EXPECT_EQ(services.desktop.opened, QStringList{QDir::toNativeSeparators(services.root() + "/OSKEL/TEMP")});
    EXPECT_TRUE(mainWindow.isVisible());
}

TEST_F(ReportWindow, OffWindowReportButtonIsInert)
{
    form.addReportLine("a--------合并OK");
    form.showModeless();
    const QSize before = form.size();
    // The off-window button changes neither size, visibility nor lines.
    form.Command4_Click();
    EXPECT_EQ(form.size(), before);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(lines().size(), 1);
}

TEST_F(ReportWindow, HostWritesReachTheWindowByTheNextRepaintAndAllByTheEnd)
{
    form.showModeless();
    {
        workbench::GuiMergeHost host(form, &mainWindow, services.services());
        host.clearReport();
        host.setProgressMaximum(3);
        host.setProgressValue(1);
        host.setProgressCaption("进度：（1/3）");
        host.addReportLine("a--------合并OK");
        // Selections count only against lines already added, so row 1 is refused here before the
        // second line exists.
        host.selectReportLine(1);  // no such line yet: the selection stays
        host.selectReportLine(0);
        host.addReportLine("b--------合并OK");
        host.selectReportLine(5);  // none either
        host.keepResponsive();     // a repaint: everything so far is in the window
        EXPECT_EQ(lines(), (QStringList{"a--------合并OK", "b--------合并OK"}));
        EXPECT_EQ(form.List1()->currentRow(), 0);
        EXPECT_EQ(form.Ft()->title(), "进度：（1/3）");
        EXPECT_EQ(form.PBar1()->maximum(), 3);
        EXPECT_EQ(form.PBar1()->value(), 1);

        host.setProgressValue(3);
        host.setProgressMaximum(2);  // the value no longer fits and comes down to the maximum
        host.addReportLine("c--------不成功，需重新合并");
        // Row 2 exists once the third line is added, so this selection holds at the end.
        host.selectReportLine(2);
    }
    EXPECT_EQ(lines(), (QStringList{"a--------合并OK", "b--------合并OK", "c--------不成功，需重新合并"}));
    EXPECT_EQ(form.List1()->currentRow(), 2);
    EXPECT_EQ(form.PBar1()->maximum(), 2);
    EXPECT_EQ(form.PBar1()->value(), 2);
}
