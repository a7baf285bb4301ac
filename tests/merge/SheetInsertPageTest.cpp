// The sheet insert started from its page on the real main window, wired by the program's own
// start-up code: the inputs come from the page and the output folder choice, the result lands in
// that folder, and the many-sheets question goes to the user.
#include "MergeTestSupport.h"
#include "app/Startup.h"
#include "merge/panels/OptionChoice.h"
#include "merge/panels/SheetInsertPanel.h"
#include "support/GuiTestMain.h"
#include "support/TestServices.h"
#include "support/WidgetLookup.h"
#include "workbench/FilePage.h"
#include "workbench/Form1.h"
#include "workbench/Form3.h"
#include "workbench/MergeLauncher.h"
#include "workbench/SourceFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using mergetest::SheetSpec;
using testsupport::require;
using Answer = platform::MessageBoxes::Answer;

namespace {

// Builds count sheet specs named tag followed by 1 to count, each holding the single cell text
// tag; sheets("a", 3) gives a1, a2 and a3, and a count of zero gives an empty list.
std::vector<SheetSpec> sheets(const std::string& tag, int count)
{
    std::vector<SheetSpec> list;
    for (int s = 1; s <= count; ++s)
        list.push_back({tag + std::to_string(s), {{tag}}});
    return list;
}

} // namespace

// Each test gets its own main window built by the program's start-up code over the test services,
// plus the Form3 found among the top-level widgets, the window's MergeLauncher child and its sheet
// insert panel.
class SheetInsertPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = app::createMainWindow(services.services());
        // Installs an empty exit callback, so whatever the window calls as its process exit does
        // nothing inside the test binary.
        window->setProcessExit([] {});
        report = testsupport::topLevel<workbench::Form3>();
        // An ASSERT in SetUp ends only SetUp; gtest then skips the test body because of the fatal
        // failure.
        ASSERT_NE(report, nullptr);
        launcher = window->findChild<workbench::MergeLauncher*>();
        // Writes a one-sheet book of each extension, test00.xlsx and test00.xls, into the program
        // folder before any test starts a run.
        const QString program = services.services().paths.programDir;
        QDir().mkpath(program);
        mergetest::writeBook(program + "/test00.xlsx", {{"Sheet1", {}}});
        mergetest::writeBook(program + "/test00.xls", {{"Sheet1", {}}});
        // The output folder must exist before a run; the missing-folder test deletes it on purpose
        // to reach the error message.
        QDir().mkpath(window->outputFolder());
        panel = window->sheetInsertPanel();
    }
    // Releases the main window in TearDown, before the fixture's members, services among them, are
    // destroyed.
    void TearDown() override { window.reset(); }

    // Writes a source book under the services root, appends a checkable List1 row holding its
    // native path, ticked unless told otherwise, and returns that same path so expected report
    // lines can be built from it.
    QString addSource(const QString& name, const std::vector<SheetSpec>& content, bool ticked = true)
    {
        const QString path = QDir::toNativeSeparators(services.root() + "/sources/" + name);
        mergetest::writeBook(path, content);
        // A QListWidgetItem built with a list as parent is appended to that list, which then owns
        // it.
        auto* item = new QListWidgetItem(path, require<QListWidget>(window.get(), "List1"));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        return path;
    }

    // Lists the sheet names of the book at path in workbook order.
    QStringList resultSheets(const QString& path)
    {
        auto read = mergetest::readBook(path);
        QStringList names;
        for (std::size_t s = 0; s < read->book->sheetCount(); ++s)
            names << QString::fromStdString(read->book->sheet(s).name());
        return names;
    }

    testsupport::TestServices services;
    std::unique_ptr<workbench::Form1> window;
    workbench::Form3* report = nullptr;
    workbench::MergeLauncher* launcher = nullptr;
    panels::SheetInsertPanel* panel = nullptr;
};

TEST_F(SheetInsertPage, StartButtonCopiesTheTickedPositionsIntoTheOutputFolder)
{
    // Of three sources, b is left unticked, so the report and the result hold only a and c.
    const QString a = addSource("a.xlsx", sheets("a", 3));
    addSource("b.xlsx", sheets("b", 2), false);
    const QString c = addSource("c.xls", sheets("c", 2));
    // Switches SSTab1 to index 3 before the panel's controls are clicked.
    window->SSTab1()->setCurrentIndex(3);
    // Clicks bufen0 four pixels from its left edge at half its height; the next ASSERT shows this
    // enables charulist.
    QTest::mouseClick(panel->bufen0(), Qt::LeftButton, {}, QPoint(4, panel->bufen0()->height() / 2));
    ASSERT_TRUE(panel->charulist()->isEnabled());
    // Ticks positions 2 and 3 of charulist: a (a1 to a3) gives a2 and a3, while c (c1, c2) has
    // only c2, hence the three copied sheets checked at the end.
    panel->charulist()->item(1)->setCheckState(Qt::Checked);
    panel->charulist()->item(2)->setCheckState(Qt::Checked);

    ASSERT_NE(launcher, nullptr);
    // The launcher's options read from the page before the run: not all sheets, and the window's
    // output folder.
    const auto page = launcher->sheetInsertOptions();
    EXPECT_FALSE(page.allSheets);
    EXPECT_EQ(page.outputFolder, window->outputFolder());

    // The caption counts 3/3 because all three List1 rows are walked, while only the two ticked
    // ones get a report line.
    QTest::mouseClick(panel->Command18(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(report->isVisible());
    ASSERT_EQ(report->List1()->count(), 2);
    EXPECT_EQ(report->List1()->item(0)->text(), a + "--------合并OK");
    EXPECT_EQ(report->List1()->item(1)->text(), c + "--------合并OK");
    EXPECT_EQ(report->Ft()->title(), "进度：（3/3）");
    EXPECT_EQ(panel->PBar3()->value(), 3);
    EXPECT_EQ(services.messages.texts(),
              QStringList("文件已经合并完毕；点击 确定 打开合并的文件；请注意保存（方法同常规Excel使用）！"));

    ASSERT_EQ(services.desktop.opened.size(), 1);
    const QString result = services.desktop.opened[0];
    // absolutePath has no trailing slash and uses '/', so a '/' is appended and the output folder
    // is compared without native separators; this requires outputFolder to end with a separator.
    EXPECT_EQ(QFileInfo(result).absolutePath() + "/", QDir::fromNativeSeparators(window->outputFolder()));
    EXPECT_TRUE(result.endsWith(".xlsx"));
    EXPECT_EQ(resultSheets(result), (QStringList{"后面是合并的表", "a2", "a3", "c2"}));
}

TEST_F(SheetInsertPage, TheManySheetsQuestionIsAskedWithYesAndNo)
{
    // 260 sheets in one source are enough to raise the many-sheets question.
    addSource("big.xls", sheets("s", 260));
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        // Each round clears the recorded messages, queues the answer to the question and moves the
        // test clock on one second before running again.
        services.messages.shown.clear();
        services.messages.queueAnswer(answer);
        services.clock.advanceSeconds(1);
        // The page is hidden behind the report window after the first run; the button still works.
        panel->Command18()->click();
        // Two messages per round: the question first, then the closing message titled 提示.
        ASSERT_EQ(services.messages.shown.size(), 2u);
        const auto& question = services.messages.shown[0];
        EXPECT_TRUE(question.text.startsWith("1)哥们你太猛了"));
        EXPECT_EQ(question.buttons, platform::MessageBoxes::Buttons::YesNo);
        EXPECT_EQ(question.icon, platform::MessageBoxes::Icon::Information);
        EXPECT_EQ(question.title, QString());
        EXPECT_EQ(services.messages.shown[1].title, "提示");
        // opened keeps the files of both rounds, so last() is the one this round produced; Yes
        // gives 261 sheets, No gives 254.
        EXPECT_EQ(resultSheets(services.desktop.opened.last()).size(), answer == Answer::Yes ? 261 : 254);
    }
}

TEST_F(SheetInsertPage, AMissingOutputFolderIsToldAndTheMainWindowComesBack)
{
    addSource("a.xlsx", sheets("a", 1));
    // The window is shown first so that its still being visible after the error shows it came
    // back.
    window->show();
    QDir(window->outputFolder()).removeRecursively();
    QTest::mouseClick(panel->Command18(), Qt::LeftButton);
    ASSERT_EQ(services.messages.shown.size(), 1u);
    EXPECT_TRUE(services.messages.shown[0].text.contains("输出目录不存在"));
    EXPECT_TRUE(services.messages.shown[0].text.contains(window->outputFolder()));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(report->isVisible());
    EXPECT_TRUE(services.desktop.opened.isEmpty());
}

// The run writes where the choice of the file page put the output folder, taken when chosen.
TEST_F(SheetInsertPage, ResultGoesWhereTheSameFolderChoicePointedWhenChosen)
{
    // The two sources sit in different folders, so the chosen folder can be told apart from the
    // other row's.
    const QString first = addSource("first/a.xlsx", sheets("a", 1));
    addSource("second/b.xlsx", sheets("b", 1));
    auto* option2 = require<QRadioButton>(window.get(), "Option2");
    // Choosing Option2 sets the output folder to the folder of List1's top row at that moment,
    // with a trailing separator.
    panels::choose(option2);
    const QString folder = QFileInfo(first).absolutePath() + QDir::separator();
    EXPECT_EQ(window->outputFolder(), QDir::toNativeSeparators(folder));
    // Another row moved to the top afterwards changes nothing.
    auto* list1 = require<QListWidget>(window.get(), "List1");
    // Makes row 1 current and moves it up one place, so b becomes the top row while the output
    // folder stays the one taken for a.
    list1->setCurrentRow(1);
    window->filePage()->sourceFiles().moveCurrent(-1);
    ASSERT_TRUE(list1->item(0)->text().endsWith("b.xlsx"));
    EXPECT_EQ(window->outputFolder(), QDir::toNativeSeparators(folder));

    panel->Command18()->click();
    ASSERT_EQ(services.desktop.opened.size(), 1);
    EXPECT_EQ(QFileInfo(services.desktop.opened[0]).absolutePath() + QDir::separator(), folder);
    // The hidden menu item opens that folder too.
    window->viewfile_Click();
    EXPECT_EQ(services.desktop.opened.last(), window->outputFolder());
}

int main(int argc, char** argv) { return testsupport::runGuiTests(argc, argv); }
