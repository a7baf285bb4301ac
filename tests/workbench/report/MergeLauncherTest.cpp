// Starting the fuzzy chain from its page: the inputs taken from the controls, the run on the
// report window, the windows switched and the result handed over.
#include "ReportTestSupport.h"
#include "merge/panels/Controls.h"
#include "merge/panels/FuzzyChainPanel.h"
#include "support/TestServices.h"
#include "support/WidgetLookup.h"
#include "workbench/Form3.h"
#include "workbench/MergeLauncher.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using reporttest::writeNumbers;
using testsupport::require;

// A stand-in for the main window with the controls a fuzzy chain run reads, the page itself real.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        mainWindow.resize(900, 700);
        list1 = panels::addList(&mainWindow, "List1", 0, 0, 6000, 3000);
        auto* page = new QWidget(&mainWindow);
        page->setGeometry(0, 220, 860, 460);
        panel = new panels::FuzzyChainPanel(page);
        // Thirty-one position rows, one per sheet number; the launcher maps row k to position k.
        for (int n = 1; n <= 31; ++n)
            panels::addCheckRow(panel->jielonglist(), QStringLiteral("第-%1-工作表").arg(n));
        // Header and footer choices from 0 to 30, both set to 0 below.
        for (int i = 0; i <= 30; ++i) {
            panel->Combo4()->addItem(QString::number(i));
            panel->Combo5()->addItem(QString::number(i));
        }
        panel->Combo4()->setCurrentText("0");
        panel->Combo5()->setCurrentText("0");
        // Starts in all-sheets mode, which leaves the position list disabled.
        panel->quanbu()->click();
        auto* frame20 = panels::addFrame(&mainWindow, "Frame20", "合并设置", 6200, 0, 3000, 700);
        // Defaults are formulas-and-values and keep empty rows; shuju and quchu are kept so a test
        // can switch to the other choice.
        panels::addOption(frame20, "shujugs", "合并表保留公式和数值", 100, 200, 1400, 300)->setChecked(true);
        shuju = panels::addOption(frame20, "shuju", "合并表仅保留数值", 1500, 200, 1400, 300);
        auto* frame21 = panels::addFrame(&mainWindow, "Frame21", "合并表的空行", 6200, 800, 3000, 700);
        panels::addOption(frame21, "baoliu", "保留", 100, 200, 1400, 300)->setChecked(true);
        quchu = panels::addOption(frame21, "quchu", "去除", 1500, 200, 1400, 300);
        // Shown so that the tests can check it being hidden when a run starts.
        mainWindow.show();

        const QString program = services.services().paths.programDir;
        writeNumbers(program + "/test.xlsx", 0);
        writeNumbers(program + "/test00.xls", 0);
        // Connected once the page and the controls exist, so the button clicks in the tests reach
        // the launcher.
        launcher.connectToMainWindow();
    }

    // With rows 0 no file is written, so the row names a missing file; ticked=false adds it
    // unchecked.
    QString addSource(const QString& name, int rows, bool ticked = true)
    {
        const QString path = QDir::toNativeSeparators(services.root() + "/sources/" + name);
        if (rows > 0)
            writeNumbers(path, rows);
        auto* item = new QListWidgetItem(path, list1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        return path;
    }

    testsupport::TestServices services;
    QWidget mainWindow;
    // Members are built in declaration order, so services and mainWindow exist before the report
    // window and launcher that take them, and are destroyed after them.
    workbench::Form3 report{services.services(), &mainWindow};
    workbench::MergeLauncher launcher{services.services(), &mainWindow, report};
    QListWidget* list1 = nullptr;
    panels::FuzzyChainPanel* panel = nullptr;
    QRadioButton* shuju = nullptr;
    QRadioButton* quchu = nullptr;
};

TEST_F(Launcher, PartModeOptionEnablesThePositionList)
{
    EXPECT_FALSE(panel->jielonglist()->isEnabled());
    // Choosing part mode enables the position list, and going back to all sheets disables it
    // again.
    QTest::mouseClick(panel->bufen(), Qt::LeftButton, {}, QPoint(4, panel->bufen()->height() / 2));
    EXPECT_TRUE(panel->jielonglist()->isEnabled());
    QTest::mouseClick(panel->quanbu(), Qt::LeftButton, {}, QPoint(4, panel->quanbu()->height() / 2));
    EXPECT_FALSE(panel->jielonglist()->isEnabled());
}

TEST_F(Launcher, InputsComeFromTheControlsAsTheyAreNow)
{
    // No files are needed here: sourceRows only reads the list, and the second row stays unticked.
    addSource("a.xlsx", 0);
    addSource("b.xls", 0, false);
    panel->bufen()->click();
    // Rows 1 and 4 are ticked, so positions[1] and positions[4] are true and all of the other 29
    // are false.
    panel->jielonglist()->item(1)->setCheckState(Qt::Checked);
    panel->jielonglist()->item(4)->setCheckState(Qt::Checked);
    panel->Combo4()->setCurrentText("2");
    // The footer is returned as the raw text "x1"; reading the controls does not check it as a
    // number.
    panel->Combo5()->setEditText("x1");
    shuju->setChecked(true);
    quchu->setChecked(true);

    const auto rows = launcher.sourceRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].path.endsWith("a.xlsx"));
    EXPECT_TRUE(rows[0].ticked);
    EXPECT_FALSE(rows[1].ticked);
    const auto page = launcher.fuzzyChainOptions();
    EXPECT_FALSE(page.allSheets);
    for (int k = 0; k < 31; ++k)
        EXPECT_EQ(page.positions[std::size_t(k)], k == 1 || k == 4) << k;
    EXPECT_EQ(page.headerText, "2");
    EXPECT_EQ(page.footerText, "x1");
    const auto options = launcher.mergeOptions();
    EXPECT_TRUE(options.valuesOnly);
    EXPECT_TRUE(options.removeEmptyRows);
}

TEST_F(Launcher, StartButtonRunsTheMergeOnTheReportWindow)
{
    const QString a = addSource("a.xlsx", 3);
    const QString missing = addSource("gone.xlsx", 0);
    addSource("c.xlsx", 2, false);
    QTest::mouseClick(panel->Command8(), Qt::LeftButton);

    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_TRUE(report.isVisible());
    // Three rows but two report lines: the unticked c.xlsx gets no line, while the missing
    // gone.xlsx gets a failure line.
    ASSERT_EQ(report.List1()->count(), 2);
    EXPECT_EQ(report.List1()->item(0)->text(), a + "--------合并OK");
    EXPECT_EQ(report.List1()->item(1)->text(), missing + "--------不成功，需重新合并");
    // The last report line is the selected one.
    EXPECT_EQ(report.List1()->currentRow(), 1);
    // Progress counts all three list rows, the unticked one included, so it ends at 3/3 on the
    // report window and on the page's bars alike.
    EXPECT_EQ(report.Ft()->title(), "进度：（3/3）");
    EXPECT_EQ(report.PBar1()->maximum(), 3);
    EXPECT_EQ(report.PBar1()->value(), 3);
    EXPECT_EQ(panel->Prog1()->maximum(), 3);
    EXPECT_EQ(panel->Prog1()->value(), 3);
    EXPECT_EQ(panel->PBar2()->value(), 3);

    ASSERT_EQ(services.messages.shown.size(), 1u);
    EXPECT_EQ(services.messages.shown[0].title, "提示");
    EXPECT_EQ(services.messages.shown[0].icon, platform::MessageBoxes::Icon::Information);
    ASSERT_EQ(services.desktop.opened.size(), 1);
    const QString result = services.desktop.opened[0];
    // The result is written under the work root's temp folder and exists as a file.
    EXPECT_TRUE(result.startsWith(services.services().paths.tempDir()));
    EXPECT_TRUE(QFileInfo(result).isFile());
    // The run clears the clipboard at least once.
    EXPECT_GT(services.clipboard.clears, 0);

    // The report window stays until the user goes back.
    QTest::mouseClick(require<QPushButton>(&report, "Command2"), Qt::LeftButton);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_FALSE(report.isVisible());
}

TEST_F(Launcher, WrongCountKeepsTheMainWindow)
{
    addSource("a.xlsx", 1);
    // A footer count that is not a number stops the run before any window switch: one message
    // naming the footer field, and nothing opened.
    panel->Combo5()->setEditText("三");
    QTest::mouseClick(panel->Command8(), Qt::LeftButton);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_FALSE(report.isVisible());
    ASSERT_EQ(services.messages.shown.size(), 1u);
    EXPECT_TRUE(services.messages.shown[0].text.contains("表尾行数"));
    EXPECT_TRUE(services.desktop.opened.isEmpty());
}

TEST_F(Launcher, MissingTemplateShowsAMessageAndNothingElse)
{
    // Without the test.xlsx template the run shows only a message, the main window stays, and the
    // report window is never shown.
    QFile::remove(services.services().paths.programDir + "/test.xlsx");
    addSource("a.xlsx", 1);
    QTest::mouseClick(panel->Command8(), Qt::LeftButton);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_FALSE(report.isVisible());
    ASSERT_EQ(services.messages.shown.size(), 1u);
    EXPECT_TRUE(services.messages.shown[0].text.contains("test.xlsx"));
}

TEST_F(Launcher, ExampleButtonAsksForTheExampleWindow)
{
    // The example button does not open anything itself; it emits exampleWindowRequested once for
    // the owner to act on.
    QSignalSpy asked(&launcher, &workbench::MergeLauncher::exampleWindowRequested);
    QTest::mouseClick(panel->Command15(), Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
}
