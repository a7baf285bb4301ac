// The fuzzy chain started from the real main window, wired by the program's own start-up code.
#include "ReportTestSupport.h"
#include "app/Startup.h"
#include "merge/panels/FuzzyChainPanel.h"
#include "sheet/io/WorkbookIO.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"
#include "support/TestServices.h"
#include "support/WidgetLookup.h"
#include "workbench/FilePage.h"
#include "workbench/Form1.h"
#include "workbench/Form3.h"
#include "workbench/MergeLauncher.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWindow>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::require;

using reporttest::fsPath;
using reporttest::writeNumbers;

// Builds the real main window through app::createMainWindow with the test services, then finds the
// report window among the top-level widgets, so both windows are the ones the start-up code wired
// together.
class MainWindowRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = app::createMainWindow(services.services());
        // The empty callback replaces the window's exit step, so nothing the window does during a
        // test can end the test process.
        window->setProcessExit([] {});
        // The report window has no parent, so it is looked up among the top-level widgets rather
        // than below the main window.
        report = testsupport::topLevel<workbench::Form3>();
        ASSERT_NE(report, nullptr);
        const QString program = services.services().paths.programDir;
        // The merge takes its templates from the program folder (without test.xlsx a run stops
        // with a message), so empty ones are written before each test.
        writeNumbers(program + "/test.xlsx", 0);
        writeNumbers(program + "/test00.xls", 0);
    }

    // The report window is destroyed along with the main window, so `report` must not be used
    // after this.
    void TearDown() override { window.reset(); }

    // Writes a source with 1..rows in column A and adds it to the main window's List1 as a checked
    // row; returns the native-separator path, which the report lines repeat.
    QString addSource(const QString& name, int rows)
    {
        const QString path = QDir::toNativeSeparators(services.root() + "/sources/" + name);
        writeNumbers(path, rows);
        auto* item = new QListWidgetItem(path, require<QListWidget>(window.get(), "List1"));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        return path;
    }

    testsupport::TestServices services;
    std::unique_ptr<workbench::Form1> window;
    workbench::Form3* report = nullptr;
};

TEST_F(MainWindowRun, MenuShowsTheReportWindowOverTheMainOne)
{
    window->view_Click();
    EXPECT_TRUE(report->isVisible());
    EXPECT_TRUE(window->isVisible());
    // Opening the report from the menu adds no report lines.
    EXPECT_EQ(report->List1()->count(), 0);
}

TEST_F(MainWindowRun, StartButtonMergesTheListedFiles)
{
    const QString a = addSource("a.xlsx", 4);
    const QString b = addSource("b.xlsx", 4);
    // Combo4 and Combo5 give the header and footer counts; with 1 each, every four-row source has
    // one header row and one footer row.
    window->fuzzyChainPanel()->Combo4()->setCurrentText("1");
    window->fuzzyChainPanel()->Combo5()->setCurrentText("1");
    QTest::mouseClick(window->fuzzyChainPanel()->Command8(), Qt::LeftButton);

    // During and after the run the main window is hidden and only the report window shows.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(report->isVisible());
    ASSERT_EQ(report->List1()->count(), 2);
    EXPECT_EQ(report->List1()->item(0)->text(), a + "--------合并OK");
    EXPECT_EQ(report->List1()->item(1)->text(), b + "--------合并OK");
    EXPECT_EQ(report->Ft()->title(), "进度：（2/2）");
    // The finished result is handed to the desktop to open once, which gives its path for reading
    // it back.
    ASSERT_EQ(services.desktop.opened.size(), 1);

    sheet::SharedTables tables;
    const auto result = sheet::io::readWorkbook(fsPath(services.desktop.opened[0]), tables);
    const sheet::Worksheet& ws = result->sheet(0);
    EXPECT_EQ(ws.name(), "合并表");
    std::vector<double> values;
    for (sheet::RowIndex r = 0; r < ws.rowCount(); ++r)
        values.push_back(ws.cell(r, 0) ? ws.cell(r, 0)->v.number : -1);
    // The header is kept only from the first file and the footer only from the last: a gives 1,2,3
    // (its footer 4 dropped), b gives 2,3,4 (its header 1 dropped).
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 2, 3, 4}));

    // "查看文件" goes back and opens the folder the result lies in.
    QTest::mouseClick(require<QPushButton>(report, "Command1"), Qt::LeftButton);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(report->isVisible());
    // The desktop's last open is the result's folder, in the same native form as the list paths.
    EXPECT_EQ(services.desktop.opened.last(), QDir::toNativeSeparators(QFileInfo(services.desktop.opened[0]).absolutePath()));
}

TEST_F(MainWindowRun, ReportWindowIsATopLevelWindowOfItsOwn)
{
    // No parent widget, and below no transient parent, so the window system does not tie it to the
    // main window.
    EXPECT_EQ(report->parentWidget(), nullptr);
    window->view_Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(report));
    ASSERT_NE(report->windowHandle(), nullptr);
    EXPECT_EQ(report->windowHandle()->transientParent(), nullptr);
    // It still goes when the main window goes.
    const QPointer<workbench::Form3> alive(report);
    // Even without a parent, the report window is destroyed with the main window; the QPointer
    // turns null when that happens.
    window.reset();
    EXPECT_TRUE(alive.isNull());
}

TEST_F(MainWindowRun, AResultNoProgramTakesIsNamedWithItsFullPath)
{
    addSource("a.xlsx", 2);
    // The desktop now refuses to open anything, as when no program handles the result file.
    services.desktop.accepts = false;
    QTest::mouseClick(window->fuzzyChainPanel()->Command8(), Qt::LeftButton);

    ASSERT_EQ(services.desktop.opened.size(), 1);
    const QString result = services.desktop.opened[0];
    EXPECT_TRUE(QFileInfo(result).isAbsolute());
    EXPECT_TRUE(QFileInfo::exists(result));
    const QStringList texts = services.messages.texts();
    // Two messages: the finished notice first, then one naming the result by its full absolute
    // path.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith("文件已经合并完毕"));
    EXPECT_TRUE(texts[1].contains(result)) << texts[1].toStdString();
    EXPECT_EQ(report->lastResult(), result);
    // The path is also kept on the report window and shown as the tooltip of its Command1 button.
    EXPECT_EQ(require<QPushButton>(report, "Command1")->toolTip(), result);
    // The busy pointer of the write is gone again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
