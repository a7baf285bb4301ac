// The sum run from page 6 of the main window as the program wires it: the file list and the sum
// panel's choice go in, the report window shows the lines, and the result reaches the desktop.
#include "MergeTestSupport.h"

#include "app/Startup.h"
#include "merge/panels/Controls.h"
#include "merge/panels/SumPanel.h"
#include "sheet/model/Worksheet.h"
#include "support/GuiTestMain.h"
#include "support/TestServices.h"
#include "workbench/Form1.h"

#include <QAbstractButton>
#include <QDir>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// a and b are ticked and c is not, and only Data is chosen, so Data holds 1 + 2 = 3, c's 40 stays
// out and Other gets no block.
TEST(SumLauncher, Command24RunsTheSumOfTheTickedFiles)
{
    testsupport::TestServices services;
    const platform::Paths& paths = services.services().paths;
    // The run needs test.xlsx in the program folder and an existing temp folder, where the result
    // is written.
    mergetest::writeBook(paths.programDir + "/test.xlsx", {{"Sheet1", {}}});
    QDir().mkpath(paths.tempDir());
    const QString a = services.root() + "/a.xlsx", b = services.root() + "/b.xlsx", c = services.root() + "/c.xlsx";
    mergetest::writeBook(a, {{"Data", {{"1"}}}, {"Other", {{"9"}}}});
    mergetest::writeBook(b, {{"Data", {{"2"}}}});
    mergetest::writeBook(c, {{"Data", {{"40"}}}});

    const auto window = app::createMainWindow(services.services());
    window->setProcessExit([] {});
    auto* files = window->findChild<QListWidget*>("List1");
    ASSERT_NE(files, nullptr);
    for (const QString& path : {a, b, c}) {
        auto* item = new QListWidgetItem(path, files);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(path == c ? Qt::Unchecked : Qt::Checked);
    }
    // As adding the files fills them: the first book's names, unticked.
    auto* list2 = window->findChild<QListWidget*>("List2");
    panels::SumPanel* panel = window->sumPanel();
    ASSERT_NE(list2, nullptr);
    for (const char* name : {"Data", "Other"}) {
        panels::addCheckRow(list2, name);
        panels::addCheckRow(panel->caiwu0(), name);
    }
    panel->caiwu0()->item(0)->setCheckState(Qt::Checked);
    ASSERT_EQ(panel->sumSheets(), QStringList{"Data"});

    panel->Command24()->click();

    // The run clears the clipboard at least once and opens exactly one file from the temp folder.
    EXPECT_TRUE(services.messages.shown.empty()) << "the sum shows no closing message";
    EXPECT_GT(services.clipboard.clears, 0);
    ASSERT_EQ(services.desktop.opened.size(), 1);
    const QString result = services.desktop.opened.first();
    EXPECT_TRUE(result.startsWith(paths.tempDir())) << result.toStdString();
    const auto book = mergetest::readBook(result);
    // columnTexts of Other is empty: a's 9 is not carried over since Other was not chosen.
    EXPECT_EQ(mergetest::columnTexts(book->book->worksheets("Data")), std::vector<std::string>{"3"});
    EXPECT_TRUE(mergetest::columnTexts(book->book->worksheets("Other")).empty());
    EXPECT_EQ(panel->sumSheets(), QStringList{"Data"}) << "the choice is the same after the run";
}

} // namespace

int main(int argc, char** argv) { return testsupport::runGuiTests(argc, argv); }
