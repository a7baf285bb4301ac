/*
 * Exercises FilePage on its own, on a bare parent widget with fake services. Rows reach List1
 * through the open and folder dialogs, drops and appendDropped, and are filtered to workbook
 * names. The tests also tick, move, count and clear rows, with the count shown on Text3. The page
 * keeps pointers to the fixture's linked lists. After an add it reads the first row's workbook to
 * fill List2 and caiwu0. Tests write real .xlsx files only where sheet names matter, and elsewhere
 * use paths that cannot be read.
 */
#include "XlsxFixture.h"
#include "support/TestServices.h"
#include "workbench/FilePage.h"
#include "workbench/SourceFiles.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using workbench::FilePage;
using workbench::SourceFiles;

namespace {

QString countLine(int n)
{
    // The Text3 count line for n ticked rows.
    return QStringLiteral("共选择-%1-文件").arg(n);
}

QStringList texts(const QListWidget& list)
{
    // Row texts in list order, for comparing whole lists at once.
    QStringList rows;
    for (int i = 0; i < list.count(); ++i)
        rows.append(list.item(i)->text());
    return rows;
}

// Writes an .xlsx with the given worksheets and, after the first one, a chart sheet.
bool writeWorkbookWithChartSheet(const QString& path, const QStringList& sheets)
{
    sheet::testing::XlsxFixture fixture;
    // Only the first worksheet holds a cell. The chart sheet Chart1 follows it, then the remaining
    // sheets, each empty. sheets must not be empty, since front() is read.
    fixture.sheet(sheets.front().toStdString(), "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>");
    fixture.sheet("Chart1", "", sheet::testing::chartSheet());
    for (qsizetype i = 1; i < sheets.size(); ++i)
        fixture.sheet(sheets[i].toStdString(), "<sheetData/>");
    fixture.write(QFile::encodeName(path).toStdString());
    // Success means only that the file now exists.
    return QFileInfo::exists(path);
}

class FilePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        fakes = std::make_unique<testsupport::TestServices>();
        tabPage = std::make_unique<QWidget>();
        tabPage->resize(857, 457);
        // The page is a child of tabPage, which deletes it.
        page = new FilePage(fakes->services(), tabPage.get());
        // The page keeps pointers to these fixture members and clears or fills them on later
        // actions.
        page->setLinkedLists({&List2, &caiwu0, &sheetchoose, &biaotoulist, &biaoweilist, &pBar1});
    }

    QListWidget& list() { return *page->List1(); }
    QString text3() { return page->Text3()->text(); }
    QStringList rows() { return texts(list()); }
    std::vector<bool> ticks()
    {
        std::vector<bool> result;
        for (int i = 0; i < list().count(); ++i)
            result.push_back(page->sourceFiles().ticked(i));
        return result;
    }
    bool allTicked()
    {
        // Also true on an empty list, as 0 equals 0.
        return page->sourceFiles().tickedCount() == list().count();
    }

    // Builds a native path without creating anything on disk.
    QString path(const QString& relative) { return QDir::toNativeSeparators(tmp.filePath(relative)); }
    QString makeFile(const QString& relative, const QByteArray& content = "x")
    {
        const QString p = tmp.filePath(relative);
        // Parent folders are made first, so nested paths such as tree/sub/b.xls work.
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return QDir::toNativeSeparators(p);
    }
    QString makeFolder(const QString& relative)
    {
        QDir().mkpath(tmp.filePath(relative));
        return path(relative);
    }

    QPushButton* button(const char* name)
    {
        auto* found = page->Frame5()->findChild<QPushButton*>(QLatin1String(name));
        // A missing button is recorded as a failure and null is returned, so click then does
        // nothing.
        EXPECT_NE(found, nullptr) << "no button " << name;
        return found;
    }
    void click(const char* name)
    {
        if (QPushButton* b = button(name))
            b->click();
    }
    void fillList(QListWidget& target, const QStringList& items)
    {
        target.clear();
        target.addItems(items);
    }
    // Rows added without any walk or reading: paths ending in ".xls" are not taken for folders.
    void seedRows(const QStringList& paths)
    {
        // Earlier rows are removed, so each seed starts from an empty list.
        page->sourceFiles().clear();
        page->appendDropped(paths);
    }

    QTemporaryDir tmp;
    std::unique_ptr<testsupport::TestServices> fakes;
    // FilePage holds pointers to these, so they are declared before tabPage and outlive it.
    QListWidget List2, caiwu0, sheetchoose, biaotoulist, biaoweilist;
    QProgressBar pBar1;
    std::unique_ptr<QWidget> tabPage;  // declared last: it and the page go first
    FilePage* page = nullptr;
};

} // namespace

TEST_F(FilePageTest, PageControlsHaveTheirNamesCaptionsAndPlaces)
{
    QGroupBox* frame = page->Frame5();
    EXPECT_EQ(frame->objectName(), "Frame5");
    EXPECT_EQ(frame->title(), "选择文件");
    // Places are in pixels within tabPage.
    EXPECT_EQ(frame->geometry(), QRect(16, 32, 825, 417));
    EXPECT_EQ(list().objectName(), "List1");
    EXPECT_EQ(list().geometry(), QRect(8, 24, 689, 347));
    EXPECT_EQ(page->Text3()->objectName(), "Text3");
    EXPECT_EQ(page->Text3()->geometry(), QRect(8, 376, 689, 33));
    EXPECT_TRUE(page->Text3()->text().isEmpty());
    struct Case {
        const char* name;
        const char* caption;
        int top;
    };
    for (const Case& c : {Case{"Command10", "选择文件", 24}, Case{"Command11", "选择目录", 64},
                          Case{"up", "上移", 104}, Case{"down", "下移", 144}, Case{"Command12", "清空", 184}}) {
        QPushButton* b = button(c.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(c.caption)) << c.name;
        // Every button sits at x 696 with size 121x41, each 40 pixels below the one before.
        EXPECT_EQ(b->geometry(), QRect(696, c.top, 121, 41)) << c.name;
    }
    EXPECT_DOUBLE_EQ(list().font().pointSizeF(), 9.75);
    EXPECT_TRUE(list().viewport()->acceptDrops());
    // The sideways extent starts at 1500.
    EXPECT_EQ(page->sourceFiles().horizontalExtent(), 1500);
}

TEST_F(FilePageTest, ListStaysAboveControlsAddedToTheFrameLater)
{
    auto* later = new QGroupBox(QStringLiteral("输出设置"), page->Frame5());
    // The later box lies inside the list's rectangle, 20 pixels in from each edge.
    later->setGeometry(list().geometry().adjusted(20, 20, -20, -20));
    later->show();
    tabPage->show();
    // Frame5's childAt at the box's centre must still land on the list, so the list stays above a
    // sibling added after it.
    QWidget* top = page->Frame5()->childAt(later->geometry().center());
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top == &list() || list().isAncestorOf(top));
}

TEST_F(FilePageTest, ListScrollsSidewaysOverItsExtent)
{
    tabPage->show();
    EXPECT_TRUE(list().horizontalScrollBar()->isVisible()) << "the bar shows on the empty list too";
    seedRows({path("a.xls")});
    QApplication::processEvents();
    const int viewportWidth = list().viewport()->width();
    // The range is the 1500-pixel extent minus the viewport. A 685-pixel viewport, for example,
    // gives a maximum of 815.
    EXPECT_EQ(list().horizontalScrollBar()->maximum(), 1500 - viewportWidth);
}

TEST_F(FilePageTest, OpenDialogAnswersBecomeRows)
{
    // A NUL separates the folder from each picked name in a multi-pick answer.
    const QString nul(QChar(0));
    const QString folder = makeFolder("data");
    const QString sep = QDir::separator();
    struct Case {
        const char* label;
        QString answer;
        QStringList rows;
    };
    // An answer without NULs is one full path. Otherwise the first part is the folder, and each
    // later name is joined to it with one separator, never two, unless the name is already a full
    // path. Picks that are not workbooks are dropped, and an empty answer is a cancel.
    const Case cases[] = {
        {"one file", folder + sep + "one.xls", {folder + sep + "one.xls"}},
        {"three in a folder", folder + nul + "a.xls" + nul + "b.xlsx" + nul + "c.XLS",
         {folder + sep + "a.xls", folder + sep + "b.xlsx", folder + sep + "c.XLS"}},
        {"two in the root", sep + nul + "a.xls" + nul + "b.xls", {sep + "a.xls", sep + "b.xls"}},
        {"folder ending in a separator", folder + sep + nul + "a.xls" + nul + "b.xls",
         {folder + sep + "a.xls", folder + sep + "b.xls"}},
        {"non-workbook picks are dropped", folder + nul + "a.txt" + nul + "b.xls", {folder + sep + "b.xls"}},
        {"a pick from another folder", folder + nul + "a.xls" + nul + path("other/b.xls"),
         {folder + sep + "a.xls", path("other/b.xls")}},
        {"cancelled", QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from one earlier row, and no expected list holds it. Command10
        // therefore replaces the rows rather than appending, and a cancel leaves the list empty.
        seedRows({path("earlier.xls")});
        page->Text3()->setText("unchanged");
        fakes->dialogs.openAnswers = {c.answer};
        click("Command10");
        EXPECT_EQ(rows(), c.rows);
        // Every added row is ticked, and an empty list also counts as all ticked.
        EXPECT_TRUE(allTicked());
        // None of these files can be read, so the count line is never written.
        EXPECT_EQ(text3(), "unchanged");
    }
    ASSERT_FALSE(fakes->dialogs.openCalls.empty());
    // The filter and maximum answer length handed to the fake dialog.
    EXPECT_EQ(fakes->dialogs.openCalls.back().filter,
              QStringLiteral("EXCEL文件（*.xlsx,;*.xls;*.XLSX;*.XLS)|*.xlsx;*.xls;*.XLSX;*.XLS"));
    EXPECT_EQ(fakes->dialogs.openCalls.back().maxLength, 32000);
    EXPECT_TRUE(fakes->messages.shown.empty());
}

TEST_F(FilePageTest, CancelledFolderDialogAsksForAFolderAndChangesNothing)
{
    seedRows({path("earlier.xls")});
    list().item(0)->setCheckState(Qt::Unchecked);
    fillList(List2, {"kept"});
    // An empty folder answer is a cancel.
    fakes->dialogs.folderAnswers = {QString()};
    click("Command11");
    // The cancel shows exactly one untitled message and leaves rows, ticks and List2 as they were.
    ASSERT_EQ(fakes->messages.shown.size(), 1u);
    EXPECT_EQ(fakes->messages.shown[0].text, "请选择目录");
    EXPECT_TRUE(fakes->messages.shown[0].title.isEmpty());
    EXPECT_EQ(rows(), QStringList{path("earlier.xls")});
    EXPECT_FALSE(page->sourceFiles().ticked(0));
    EXPECT_EQ(texts(List2), QStringList{"kept"});  // mmmfile did not run
}

TEST_F(FilePageTest, FolderWalkAppendsOwnFilesBeforeSubFolders)
{
    makeFile("tree/sub/b.xls");
    makeFile("tree/a.xls");
    makeFile("tree/c.csv");
    makeFile("tree/sub/d.CSV");
    seedRows({path("earlier.xls")});
    list().item(0)->setCheckState(Qt::Unchecked);
    fakes->dialogs.folderAnswers = {path("tree")};
    click("Command11");
    // Unlike Command10, the walk appends after the earlier row. A folder's own files come before
    // its subfolder's, and .csv files in plain folders are dropped.
    EXPECT_EQ(rows(), (QStringList{path("earlier.xls"), path("tree/a.xls"), path("tree/sub/b.xls")}));
    // The earlier unticked row is ticked again along with the new ones.
    EXPECT_TRUE(allTicked());
    // After a walk the extent is 1000, down from its starting 1500.
    EXPECT_EQ(page->sourceFiles().horizontalExtent(), 1000);
    // The busy cursor set for the walk is removed again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(fakes->messages.shown.empty());
}

TEST_F(FilePageTest, CsvFilesStayOnlyInsideFoldersNamedLikeWorkbooks)
{
    makeFile("tree/e.csv");
    makeFile("tree/reports.xls/d.csv");
    fakes->dialogs.folderAnswers = {path("tree")};
    click("Command11");
    // The "*.xls" walk lists the folder reports.xls itself; the "*.csv" walk comes after it.
    EXPECT_EQ(rows(), (QStringList{path("tree/reports.xls"), path("tree/reports.xls/d.csv")}));
}

TEST_F(FilePageTest, FolderWithoutWorkbooksStillTicksAllAndRereadsRowZero)
{
    makeFile("csvonly/x.csv");
    seedRows({path("a.xls"), path("b.xls")});
    list().item(1)->setCheckState(Qt::Unchecked);
    fillList(List2, {"stale"});
    fakes->dialogs.folderAnswers = {path("csvonly")};
    click("Command11");
    // A folder holding only a .csv adds nothing, yet all rows are ticked. List2 is emptied and
    // stays empty, since a.xls does not exist.
    EXPECT_EQ(rows(), (QStringList{path("a.xls"), path("b.xls")}));
    EXPECT_TRUE(allTicked());
    EXPECT_TRUE(List2.count() == 0);  // emptied, and row 0 cannot be read
}

TEST_F(FilePageTest, TheSameFolderTwiceListsItsFilesTwice)
{
    makeFile("tree/a.xls");
    fakes->dialogs.folderAnswers = {path("tree"), path("tree")};
    click("Command11");
    click("Command11");
    // There is no duplicate check, so each walk lists the file again.
    EXPECT_EQ(rows(), (QStringList{path("tree/a.xls"), path("tree/a.xls")}));
}

TEST_F(FilePageTest, AddingCreatesTheWorkFolders)
{
    const platform::Paths& paths = fakes->services().paths;
    // The fake work root starts missing. Even a cancelled open dialog creates it and its temp and
    // output folders.
    ASSERT_FALSE(QFileInfo::exists(paths.workRoot));
    fakes->dialogs.openAnswers = {QString()};
    click("Command10");
    EXPECT_TRUE(QFileInfo(paths.workRoot).isDir());
    EXPECT_TRUE(QFileInfo(paths.tempDir()).isDir());
    EXPECT_TRUE(QFileInfo(paths.outDir()).isDir());
}

TEST_F(FilePageTest, DroppedFoldersAreWalkedFromTheBottomUp)
{
    makeFile("A/a.xls");
    makeFile("B/b.xls");
    page->appendDropped({path("A"), path("B")});
    // Dropped folders are walked last to first. Their own rows do not stay, as they name no
    // workbook.
    EXPECT_EQ(rows(), (QStringList{path("B/b.xls"), path("A/a.xls")}));
    EXPECT_TRUE(allTicked());
}

TEST_F(FilePageTest, DroppedFilesAreAddedAndOnlyFolderLikeOnesWalked)
{
    struct Case {
        const char* label;
        QStringList dropped;
        QStringList rows;
    };
    makeFile("x.xls");
    makeFile("x.xlsx");
    makeFile("x.csv");
    makeFile("F.xls/inner.xls");    // ends in a dot and three characters: not walked
    makeFile("G.xlsx/inner.xls");   // does not: walked, and kept for its ".xls"
    const Case cases[] = {
        {"workbook files", {path("x.xls"), path("x.xlsx")}, {path("x.xls"), path("x.xlsx")}},
        {"a csv file", {path("x.csv")}, {}},
        {"folder ending like a file", {path("F.xls")}, {path("F.xls")}},
        {"folder with a workbook-like name", {path("G.xlsx")}, {path("G.xlsx"), path("G.xlsx/inner.xls")}},
        {"missing path", {path("gone")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from an empty list.
        page->sourceFiles().clear();
        page->appendDropped(c.dropped);
        EXPECT_EQ(rows(), c.rows);
    }
}

TEST_F(FilePageTest, EveryFolderLikeRowIsWalkedAgainOnTheNextDrop)
{
    makeFile("G.xlsx/inner.xls");
    page->appendDropped({path("G.xlsx")});
    // An empty drop walks every folder-like row already listed, G.xlsx here. As a result,
    // inner.xls appears a second time.
    page->appendDropped({});
    EXPECT_EQ(rows(), (QStringList{path("G.xlsx"), path("G.xlsx/inner.xls"), path("G.xlsx/inner.xls")}));
}

TEST_F(FilePageTest, ADropOfFileUrlsIsTakenAsACopy)
{
    makeFile("A/a.xls");
    makeFile("x.xls");
    QMimeData data;
    // Folder A comes before x.xls in the drop.
    data.setUrls({QUrl::fromLocalFile(tmp.filePath("A")), QUrl::fromLocalFile(tmp.filePath("x.xls"))});
    const QPointF at(10, 10);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;

    QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list().viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());

    QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop asks for a move. The page answers with a copy, and the file stays on disk.
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(list().viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    // The dropped file keeps its row and the folder's walked file follows it. The folder row
    // itself is gone.
    EXPECT_EQ(rows(), (QStringList{path("x.xls"), path("A/a.xls")}));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath("x.xls")));
}

TEST_F(FilePageTest, MovesKeepTheListAtItsEndsAndTickTheMovedRow)
{
    const QStringList start{path("r0.xls"), path("r1.xls"), path("r2.xls"), path("r3.xls"), path("r4.xls")};
    struct Case {
        const char* label;
        int current;
        const char* button;
        std::vector<int> order;  // start rows in their new order
        int newCurrent;
        bool moved;
    };
    const Case cases[] = {
        {"up on row 0", 0, "up", {0, 1, 2, 3, 4}, 0, false},
        {"down on the last row", 4, "down", {0, 1, 2, 3, 4}, 4, false},
        {"up without a current row", -1, "up", {0, 1, 2, 3, 4}, -1, false},
        {"down without a current row", -1, "down", {0, 1, 2, 3, 4}, -1, false},
        {"up on unticked row 3", 3, "up", {0, 1, 3, 2, 4}, 2, true},
        {"down on unticked row 1", 1, "down", {0, 2, 1, 3, 4}, 2, true},
        {"up on ticked row 4", 4, "up", {0, 1, 2, 4, 3}, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        seedRows(start);
        // Rows 1 and 3 are unticked in every case, so expectedTicks starts with them false.
        list().item(1)->setCheckState(Qt::Unchecked);
        list().item(3)->setCheckState(Qt::Unchecked);
        list().setCurrentRow(c.current);
        page->Text3()->setText("before");
        click(c.button);

        QStringList expectedRows;
        std::vector<bool> expectedTicks;
        for (int from : c.order) {
            expectedRows.append(start[from]);
            expectedTicks.push_back(from != 1 && from != 3);
        }
        // The moved row ends up ticked whatever it was. For example, up on row 3 gives the order
        // 0,1,3,2,4 with the moved row at 2 now ticked, so four of five rows are ticked and the
        // count line reads 4.
        if (c.moved)
            expectedTicks[c.newCurrent] = true;
        EXPECT_EQ(rows(), expectedRows);
        EXPECT_EQ(ticks(), expectedTicks);
        EXPECT_EQ(list().currentRow(), c.newCurrent);
        const int ticked = int(std::count(expectedTicks.begin(), expectedTicks.end(), true));
        // Only a move rewrites the count line. A move that is refused leaves "before".
        EXPECT_EQ(text3(), c.moved ? countLine(ticked) : QString("before"));
    }
}

TEST_F(FilePageTest, TickingARowRewritesTheCountLine)
{
    seedRows({path("a.xls"), path("b.xls"), path("c.xls")});
    // Each tick change rewrites the count line at once: 2 of 3 rows ticked, then all 3.
    list().item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(text3(), countLine(2));
    list().item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(text3(), countLine(3));
}

TEST_F(FilePageTest, ClearingEmptiesTheListAndTheChainPageButKeepsTheSumListAndCountLine)
{
    seedRows({path("a.xls"), path("b.xls")});
    fillList(List2, {"s1"});
    fillList(caiwu0, {"s1"});
    fillList(sheetchoose, {"s1"});
    fillList(biaotoulist, {"1"});
    fillList(biaoweilist, {"0"});
    pBar1.setRange(0, 10);
    pBar1.setValue(7);
    page->Text3()->setText(countLine(2));
    // Command12 empties List1 and every linked list but caiwu0, and sets pBar1 back to 0.
    click("Command12");
    EXPECT_EQ(list().count(), 0);
    EXPECT_EQ(List2.count(), 0);
    EXPECT_EQ(sheetchoose.count(), 0);
    EXPECT_EQ(biaotoulist.count(), 0);
    EXPECT_EQ(biaoweilist.count(), 0);
    EXPECT_EQ(pBar1.value(), 0);
    // caiwu0 and the count line are left as they were.
    EXPECT_EQ(texts(caiwu0), QStringList{"s1"});
    EXPECT_EQ(text3(), countLine(2));
}

TEST_F(FilePageTest, ClearingWithoutLinkedListsIsSafe)
{
    // An empty set of linked lists, with nothing else to clear.
    page->setLinkedLists({});
    seedRows({path("a.xls")});
    click("Command12");
    EXPECT_EQ(list().count(), 0);
}

TEST_F(FilePageTest, OnlyRowsNamingAWorkbookStay)
{
    makeFolder("data");
    const QStringList dropped{path("book.xls"), path("book.xlsx"), path("BOOK.XLS"), path("data.csv"),
                              path("Book.Xls"), path("more.xlsm"), path("reports.xls/data.csv"),
                              path("data")};
    // book.xls, book.xlsx, BOOK.XLS and more.xlsm stay. Mixed-case Book.Xls, a plain .csv and the
    // empty folder are dropped. A .csv path inside a folder named like a workbook stays, though it
    // does not exist.
    page->appendDropped(dropped);
    EXPECT_EQ(rows(), (QStringList{path("book.xls"), path("book.xlsx"), path("BOOK.XLS"), path("more.xlsm"),
                                   path("reports.xls/data.csv")}));
    EXPECT_TRUE(allTicked());
}

TEST_F(FilePageTest, NoRowLeftEmptiesTheSheetListsAndKeepsTheCountLine)
{
    fillList(List2, {"old"});
    fillList(caiwu0, {"old"});
    page->Text3()->setText(countLine(9));
    // The only row is dropped, so there is no first row to read. Both sheet lists are emptied, but
    // Text3 keeps its old count.
    page->appendDropped({path("data.csv")});
    EXPECT_EQ(list().count(), 0);
    EXPECT_EQ(List2.count(), 0);
    EXPECT_EQ(caiwu0.count(), 0);
    EXPECT_EQ(text3(), countLine(9));
}

TEST_F(FilePageTest, AFirstWorkbookThatCannotBeOpenedStopsQuietly)
{
    const QString broken = makeFile("broken.xls", "this is no workbook");
    const QString good = path("good.xlsx");
    ASSERT_TRUE(writeWorkbookWithChartSheet(good, {"S"}));
    fillList(List2, {"old"});
    fillList(caiwu0, {"old"});
    page->Text3()->setText("unchanged");
    // gone.csv is dropped because it names no workbook. The unreadable broken.xls is first, so
    // reading stops there: no sheet names, no count line and no message, even though good.xlsx
    // could be read.
    page->appendDropped({broken, good, path("gone.csv")});
    EXPECT_EQ(rows(), (QStringList{broken, good}));
    EXPECT_TRUE(allTicked());
    EXPECT_EQ(List2.count(), 0);
    EXPECT_EQ(caiwu0.count(), 0);
    EXPECT_EQ(text3(), "unchanged");
    EXPECT_TRUE(fakes->messages.shown.empty());
}

TEST_F(FilePageTest, FirstWorkbookSheetNamesLeaveChartSheetsOut)
{
    const QString first = path("first.xlsx");
    ASSERT_TRUE(writeWorkbookWithChartSheet(first, {"汇总", "Sheet1"}));
    const QString second = path("second.xlsx");
    ASSERT_TRUE(writeWorkbookWithChartSheet(second, {"Other"}));

    // Only the first row's workbook is read. Its worksheets fill both lists unticked, and Chart1
    // is left out.
    page->appendDropped({first, second});
    const QStringList names{"汇总", "Sheet1"};
    EXPECT_EQ(texts(List2), names);
    EXPECT_EQ(texts(caiwu0), names);
    for (QListWidget* sheets : {&List2, &caiwu0}) {
        for (int i = 0; i < sheets->count(); ++i)
            EXPECT_EQ(sheets->item(i)->checkState(), Qt::Unchecked);
    }
    // The count line is written once names are read, with both rows ticked.
    EXPECT_EQ(text3(), countLine(2));

    // Moving another row to the top does not read names again; the next add does.
    list().setCurrentRow(1);
    // Moving second.xlsx to row 0 keeps the old names. The next add, here an empty drop, rereads
    // row 0.
    click("up");
    EXPECT_EQ(texts(List2), names);
    page->appendDropped({});
    EXPECT_EQ(texts(List2), QStringList{"Other"});
    EXPECT_EQ(texts(caiwu0), QStringList{"Other"});
}

TEST_F(FilePageTest, AddsStopAtTheRowLimitAndSaySoOnce)
{
    QStringList many;
    // Three paths more than the limit, all unreadable.
    for (int i = 0; i < SourceFiles::maxRows + 3; ++i)
        many.append(path(QStringLiteral("f%1.xls").arg(i)));
    page->appendDropped(many);
    // The first maxRows paths are kept and the last three dropped, with a single message.
    EXPECT_EQ(list().count(), SourceFiles::maxRows);
    EXPECT_EQ(rows().back(), many[SourceFiles::maxRows - 1]);
    EXPECT_EQ(fakes->messages.shown.size(), 1u);

    // A walk that would pass the limit stops there.
    makeFile("W/w1.xls");
    makeFile("W/w2.xls");
    makeFile("W/w3.xls");
    // maxRows - 2 rows leave room for two: the folder row and one walked file fill the list and
    // trigger the message.
    seedRows(many.mid(0, SourceFiles::maxRows - 2));
    fakes->messages.shown.clear();
    page->appendDropped({path("W")});
    // The folder row took one place, the walk the last; mmmfile then dropped the folder row.
    EXPECT_EQ(list().count(), SourceFiles::maxRows - 1);
    EXPECT_EQ(fakes->messages.shown.size(), 1u);
    EXPECT_TRUE(allTicked());
}

TEST_F(FilePageTest, AClickOnARowMakesItCurrentAlsoOnItsCheckBox)
{
    tabPage->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tabPage.get()));
    struct Case {
        const char* label;
        bool onCheckBox;
        bool tickedAfter;  // row 0 starts ticked
    };
    const Case cases[] = {
        {"check box", true, false},
        {"text", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        seedRows({path("r0.xls"), path("r1.xls"), path("r2.xls")});
        list().setCurrentRow(2);
        QListWidgetItem* item = list().item(0);
        QStyleOptionViewItem option;
        option.initFrom(list().viewport());
        option.rect = list().visualItemRect(item);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        // The check box's rectangle comes from the style, for a check indicator within row 0's
        // rectangle.
        const QRect box = list().style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list());
        // The text click lands 20 pixels in from the row's right edge, away from the box.
        const QPoint at = c.onCheckBox ? box.center() : QPoint(option.rect.right() - 20, option.rect.center().y());
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(list().currentRow(), 0);
        // A click on the box unticks row 0 and also makes it current. A click on the text makes it
        // current and leaves the tick. Either click rewrites the count line.
        EXPECT_EQ(page->sourceFiles().ticked(0), c.tickedAfter);
        EXPECT_EQ(text3(), countLine(c.tickedAfter ? 3 : 2));

        // "上移" then moves nothing: the clicked row is already at the top.
        click("up");
        EXPECT_EQ(rows(), (QStringList{path("r0.xls"), path("r1.xls"), path("r2.xls")}));
    }
}

TEST_F(FilePageTest, FocusAloneMakesNoRowCurrent)
{
    tabPage->show();
    // The window is made active so focus changes take effect.
    QApplication::setActiveWindow(tabPage.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(tabPage.get()));
    seedRows({path("r0.xls"), path("r1.xls"), path("r2.xls")});
    page->Text3()->setText(QStringLiteral("unchanged"));

    // Tabbing in from the count line, as a keyboard user would.
    page->Text3()->setFocus(Qt::TabFocusReason);
    button("Command12")->setFocus(Qt::TabFocusReason);
    // Focus arrives by tabbing through Text3 and Command12.
    list().setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list().hasFocus());
    // Focus alone sets no current row, and the count line is not rewritten.
    EXPECT_EQ(page->sourceFiles().currentRow(), -1);
    EXPECT_FALSE(list().currentIndex().isValid());
    EXPECT_EQ(text3(), QStringLiteral("unchanged"));

    // With no current row, down moves nothing.
    click("down");
    EXPECT_EQ(rows(), (QStringList{path("r0.xls"), path("r1.xls"), path("r2.xls")}));

    // A row the view points at without highlighting it is not current either.
    list().selectionModel()->setCurrentIndex(list().model()->index(1, 0), QItemSelectionModel::NoUpdate);
    // The view's current index is set without selecting it, and sourceFiles does not take it as
    // current, so up moves nothing.
    click("up");
    EXPECT_EQ(rows(), (QStringList{path("r0.xls"), path("r1.xls"), path("r2.xls")}));

    // A highlighted row is current and moves.
    list().setCurrentRow(1);
    // setCurrentRow selects row 1, so down swaps it with row 2.
    click("down");
    EXPECT_EQ(rows(), (QStringList{path("r0.xls"), path("r2.xls"), path("r1.xls")}));
}
