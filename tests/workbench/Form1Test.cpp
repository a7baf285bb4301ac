/*
 * Tests the main window's start-up state, navigation list, tab captions, menu bar, fixed geometry,
 * closing behaviour and output folder choices. Every test except the death test uses the
 * Form1Fixture window, which is built on test doubles, and ending the program only increments
 * `exits`. Most tests drive controls with simulated mouse and key events rather than calling
 * methods, so they check the wiring as well as the resulting state. The death test builds a real
 * Form1 in a child process and checks that closing it ends that process.
 */
#include "Form1Fixture.h"

#include "merge/panels/Twips.h"
#include "support/GuiTestMain.h"
#include "workbench/FilePage.h"
#include "workbench/SourceFiles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using workbench::Form1;

namespace {

// Collects the item texts in order, so a whole item list can be compared in one EXPECT.
QStringList itemTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Builds the 31 texts "0" to "30", the item list every numbered combo box must hold.
QStringList numbersFrom0To30()
{
    QStringList texts;
    for (int i = 0; i <= 30; ++i)
        texts << QString::number(i);
    return texts;
}

} // namespace

// Each case is a named closure run under SCOPED_TRACE, so a failure names the control it concerns.
TEST_F(Form1Fixture, StartUpStateOfEveryControl)
{
    struct Case {
        const char* what;
        std::function<void()> check;
    };
    // These helpers return closures. `[=, this]` copies the name pointers, which are string
    // literals and outlive the cases array.
    const auto combo = [this](const char* name, const char* text) {
        return [=, this] {
            auto* box = control<QComboBox>(name);
            EXPECT_EQ(box->currentText(), QString::fromLatin1(text)) << name;
            // The box shows "1" or "0" while currentIndex is -1. The text is edit text, not a
            // selection of the matching item.
            EXPECT_EQ(box->currentIndex(), -1) << name << ": no item may be selected";
            EXPECT_TRUE(box->isEditable()) << name;
            EXPECT_EQ(itemTexts(box), numbersFrom0To30()) << name;
        };
    };
    const auto sheetPositions = [this](const char* name) {
        return [=, this] {
            auto* list = control<QListWidget>(name);
            EXPECT_FALSE(list->isEnabled()) << name;
            ASSERT_EQ(list->count(), 31) << name;
            for (int row = 0; row < 31; ++row) {
                // Row r reads sheet number r+1. For example, row 0 is "第-1-工作表" and row 30 is
                // "第-31-工作表".
                EXPECT_EQ(list->item(row)->text(), QStringLiteral("第-%1-工作表").arg(row + 1)) << name;
                EXPECT_TRUE(list->item(row)->flags() & Qt::ItemIsUserCheckable) << name;
                EXPECT_EQ(list->item(row)->checkState(), Qt::Unchecked) << name;
            }
        };
    };
    const auto chosen = [this](const char* name, bool expected) {
        return [=, this] { EXPECT_EQ(control<QRadioButton>(name)->isChecked(), expected) << name; };
    };
    const auto shown = [this](const char* name, bool expected) {
        // isHidden reads the widget's own hidden flag, so it works on a window that was never
        // shown, unlike isVisible.
        return [=, this] { EXPECT_EQ(control<QWidget>(name)->isHidden(), !expected) << name; };
    };

    const Case cases[] = {
        {"caption", [this] { EXPECT_EQ(window->windowTitle(), QStringLiteral("TolvaneEXCELQuillmere VQOSKEL8.2")); }},
        {"page 0 in front", [this] { EXPECT_EQ(control<QTabWidget>("SSTab1")->currentIndex(), 0); }},
        {"Combo2", combo("Combo2", "1")},
        {"Combo3", combo("Combo3", "1")},
        {"Combo4", combo("Combo4", "0")},
        {"Combo5", combo("Combo5", "0")},
        {"jielonglist", sheetPositions("jielonglist")},
        {"charulist", sheetPositions("charulist")},
        {"shujugs", chosen("shujugs", true)},
        {"shuju", chosen("shuju", false)},
        {"baoliu", chosen("baoliu", true)},
        {"quchu", chosen("quchu", false)},
        {"quanbu", chosen("quanbu", true)},
        {"bufen", chosen("bufen", false)},
        {"quanbu0", chosen("quanbu0", true)},
        {"bufen0", chosen("bufen0", false)},
        {"Option1", chosen("Option1", true)},
        {"Option2", chosen("Option2", false)},
        {"Option3", chosen("Option3", false)},
        {"Option4", chosen("Option4", true)},
        {"legend fenbiao", shown("fenbiao", true)},
        {"legend jielong", shown("jielong", false)},
        {"legend charu", shown("charu", false)},
        {"legend qiuhe", shown("qiuhe", false)},
        {"mergeOptions off", [this] { EXPECT_FALSE(window->valuesOnly()); EXPECT_FALSE(window->removeEmptyRows()); }},
        {"outputFolder", [this] { EXPECT_EQ(window->outputFolder(), services.services().paths.outDir()); }},
        {"List1 scroll width", [this] { EXPECT_EQ(window->filePage()->sourceFiles().horizontalExtent(), 1500); }},
        {"chain lists empty",
         [this] {
             for (const char* name : {"List2", "sheetchoose", "biaotoulist", "biaoweilist", "caiwu0", "caiwu1"})
                 EXPECT_EQ(control<QListWidget>(name)->count(), 0) << name;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
    // The default output folder carries a trailing platform separator.
    EXPECT_TRUE(window->outputFolder().endsWith(QDir::separator()));
}

TEST_F(Form1Fixture, NavigationListRowsAndTheirPages)
{
    auto* list = control<QListWidget>("List12");
    auto* tabs = control<QTabWidget>("SSTab1");
    window->show();

    struct Row {
        const char* text;
        int page;  // -1: a heading, the page stays
    };
    const Row rows[] = {
        {"选择文件", 0},
        {"财务报表功能", -1},
        {"    按表名合并（数据求和）", 6},
        {"    按表名合并（数据接龙）", 1},
        {"一般功能", -1},
        {"    模糊合并文件（数据接龙，不区分表名）", 2},
        {"    合并文件（表格依次插入合并文件中）", 3},
        {"其他", -1},
        {"    关于", 4},
        {"    说明图例", 5},
    };
    ASSERT_EQ(list->count(), 10);
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(list->item(row)->text(), QString::fromUtf8(rows[row].text));
        // The start page makes a switch detectable. Most rows start from page 3, but the row that
        // leads to page 3 starts from 5. A heading row must leave the start page in front.
        const int start = rows[row].page == 3 ? 5 : 3;
        tabs->setCurrentIndex(start);
        clickRow(list, row);
        EXPECT_EQ(tabs->currentIndex(), rows[row].page < 0 ? start : rows[row].page);
    }

    // The list has a base colour of RGB 0,0,192 and a 10.5 point font.
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(0, 0, 192));
    EXPECT_DOUBLE_EQ(list->font().pointSizeF(), 10.5);
    EXPECT_TRUE(list->font().families().contains(QStringLiteral("微软雅黑")));
}

TEST_F(Form1Fixture, NavigationListNeverTakesTheFocusAndOnlyClicksNavigate)
{
    auto* list = control<QListWidget>("List12");
    auto* tabs = control<QTabWidget>("SSTab1");
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // From each page's "开始合并", round the whole focus chain and further.
    for (const auto& [page, start] : {std::pair{1, "Command1"}, std::pair{2, "Command8"}, std::pair{3, "Command18"}}) {
        SCOPED_TRACE(start);
        tabs->setCurrentIndex(page);
        auto* button = control<QWidget>(QString::fromLatin1(start));
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        // The check runs after every single press, so the list taking focus even once fails the
        // test.
        for (int press = 0; press < 60; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_NE(QApplication::focusWidget(), list) << "after " << press + 1 << " presses";
        }
        // Tabbing round the chain never switches the page.
        EXPECT_EQ(tabs->currentIndex(), page);
    }
    EXPECT_EQ(list->focusPolicy(), Qt::NoFocus);

    // Moving the current row (what arrow keys would do) switches no page.
    tabs->setCurrentIndex(0);
    // setCurrentRow changes the current row without any mouse event, so the page staying at 0
    // shows that only clicks navigate.
    list->setCurrentRow(5);
    EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(Form1Fixture, TabCaptions)
{
    auto* tabs = control<QTabWidget>("SSTab1");
    const QStringList captions = {"选择文件",   "分表组合模式（按表名）", "接龙模式（不区分工作表名）",
                                  "插入模式（工作表独立）", "关于", "功能图例", "Tolvane软件"};
    ASSERT_EQ(tabs->count(), captions.size());
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_EQ(tabs->tabText(i), captions[i]);
}

TEST_F(Form1Fixture, MenuItemsStatesAndCommands)
{
    struct Item {
        const char* name;
        const char* caption;
        bool visible;
        bool enabled;  // as the item's own state; a hidden action also reports itself disabled
    };
    const Item items[] = {
        {"help", "帮助", false, true},         {"lianxi", "QQ联系", true, true},
        {"viewfile", "查看合并文件", false, false}, {"view", "查看报表", true, true},
        {"visit", "访问我们", true, true},       {"about", "关于", false, true},
        {"exit", "退出", true, true},
    };
    const QList<QAction*> actions = window->menuBar()->actions();
    ASSERT_EQ(actions.size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(items[i].name);
        EXPECT_EQ(actions[i]->objectName(), QString::fromLatin1(items[i].name));
        EXPECT_EQ(actions[i]->text(), QString::fromUtf8(items[i].caption));
        EXPECT_EQ(actions[i]->isVisible(), items[i].visible);
        // A hidden action reports itself disabled, so the expected state is visible && enabled.
        EXPECT_EQ(actions[i]->isEnabled(), items[i].visible && items[i].enabled);
        EXPECT_EQ(actions[i]->menu(), nullptr);
        // Shown, a hidden item reveals its own enabled state.
        actions[i]->setVisible(true);
        EXPECT_EQ(actions[i]->isEnabled(), items[i].enabled);
        actions[i]->setVisible(items[i].visible);
    }

    window->show();
    QMenuBar* bar = window->menuBar();
    // The click lands at the action's place on the bar, so only an action shown there can be
    // clicked. actionGeometry gives an invalid rect for an action not on the bar.
    const auto click = [&](const char* name) {
        QAction* action = control<QAction>(name);
        const QRect place = bar->actionGeometry(action);
        ASSERT_TRUE(place.isValid()) << name << " is not on the menu bar";
        QTest::mouseClick(bar, Qt::LeftButton, {}, place.center());
    };
    const platform::WebSettings& web = services.services().web;
    QSignalSpy reportRequests(window.get(), &Form1::reportWindowRequested);

    click("lianxi");
    click("visit");
    click("view");
    // Only two of the three clicks open an address. "view" emits reportWindowRequested instead.
    EXPECT_EQ(services.desktop.opened, QStringList({web.chatContactLink, web.webSiteAddress}));
    EXPECT_EQ(reportRequests.count(), 1);
    EXPECT_EQ(exits, 0);
    click("exit");
    // "exit" calls the process-exit hook, which the fixture replaced with a counter.
    EXPECT_EQ(exits, 1);
}

TEST_F(Form1Fixture, FixedGeometryCentredOnFirstShow)
{
    const QSize client(872, 529);  // 13080 x 7935 twips
    EXPECT_EQ(Form1::clientSize(), client);
    EXPECT_EQ(window->centralWidget()->size(), client);

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Equal minimum and maximum sizes fix the size, which is why the later resize leaves it
    // unchanged.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // The height is the menu bar plus the client area, and the frame is not counted.
    EXPECT_EQ(window->height(), window->menuBar()->height() + client.height());
    EXPECT_EQ(window->centralWidget()->geometry().size(), client);

    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);

    const QPoint centre = window->screen()->availableGeometry().center();
    // Up to 2 pixels of rounding are allowed between the frame centre and the centre of the
    // available screen area.
    EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 2);

    const QSize before = window->size();
    window->resize(before + QSize(200, 100));
    EXPECT_EQ(window->size(), before);

    // Controls on the window itself sit at their twips places in the client area.
    EXPECT_EQ(control<QTabWidget>("SSTab1")->geometry(), panels::twipsRect(120, 120, 12855, 6855));
    EXPECT_EQ(control<QGroupBox>("Frame20")->geometry(), panels::twipsRect(120, 7080, 6735, 735));
    EXPECT_EQ(control<QGroupBox>("Frame21")->geometry(), panels::twipsRect(6960, 7080, 6015, 735));
    EXPECT_EQ(control<QRadioButton>("shujugs")->geometry(), panels::twipsRect(720, 360, 2175, 195));
    EXPECT_EQ(control<QRadioButton>("quchu")->geometry(), panels::twipsRect(2160, 360, 735, 195));
}

TEST_F(Form1Fixture, ClosingTheWindowEndsTheProgramWhateverElseIsOpen)
{
    window->show();
    QWidget other;
    other.show();

    // Even from inside another window's modal loop.
    QDialog modal;
    // The close runs from a zero-delay timer, so it happens while the dialog's own exec loop is
    // running. The reject lets exec return afterwards.
    QTimer::singleShot(0, [&] {
        window->close();
        modal.reject();
    });
    modal.exec();
    // The exit hook ran exactly once, even though another top-level widget and a modal dialog were
    // open.
    EXPECT_EQ(exits, 1);
}

TEST(Form1End, TheRealEndStopsTheProcessAtOnceInsideAModalLoop)
{
    // The "threadsafe" style re-executes the test binary for the child instead of only forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child uses the real exit hook, so closing must end the process with code 0 from inside
    // the modal loop. If closing returns, the child prints a message and exits with 3, which fails
    // the expectation.
    EXPECT_EXIT(
        {
            testsupport::TestServices services;
            Form1 window(services.services());
            window.show();
            QDialog modal(&window);
            QTimer::singleShot(0, [&] { window.close(); });
            modal.exec();
            // Only reached when closing did not end the process.
            std::fputs("still running\n", stderr);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Form1Fixture, OutputFolderChoices)
{
    const QString sep = QDir::separator();
    const QString defaultFolder = services.services().paths.outDir();
    auto* option1 = control<QRadioButton>("Option1");
    auto* option2 = control<QRadioButton>("Option2");
    auto* option3 = control<QRadioButton>("Option3");

    // Option2 with no files: a message, then the default again.
    QTest::mouseClick(option2, Qt::LeftButton);
    // There is exactly one message, and it has no title.
    EXPECT_EQ(services.messages.texts(), QStringList(QStringLiteral("请先选择EXCEL文件")));
    EXPECT_EQ(services.messages.shown.back().title, QString());
    EXPECT_TRUE(option1->isChecked());
    EXPECT_EQ(window->outputFolder(), defaultFolder);

    // Option3 cancelled before any folder was confirmed.
    QTest::mouseClick(option3, Qt::LeftButton);
    // No folder answer is queued, so the prompt counts as cancelled and Option1 is checked again.
    EXPECT_EQ(services.dialogs.folderPrompts, std::vector<QString>{QStringLiteral("请选择PDF文件保存目录")});
    EXPECT_TRUE(option1->isChecked());
    EXPECT_EQ(window->outputFolder(), defaultFolder);

    // A confirmed folder gets its separator; a later cancel keeps it in force.
    const QString picked = QDir::toNativeSeparators(services.root() + "/picked");
    services.dialogs.folderAnswers.push_back(picked);
    QTest::mouseClick(option3, Qt::LeftButton);
    // The confirmed folder gains a trailing separator.
    EXPECT_EQ(window->outputFolder(), picked + sep);
    QTest::mouseClick(option1, Qt::LeftButton);
    EXPECT_EQ(window->outputFolder(), defaultFolder);
    // There is no queued answer, so this is a cancel. The earlier confirmed folder stays in force
    // and Option3 stays checked.
    QTest::mouseClick(option3, Qt::LeftButton);
    EXPECT_TRUE(option3->isChecked());
    EXPECT_EQ(window->outputFolder(), picked + sep);

    // A root keeps its single separator.
    services.dialogs.folderAnswers.push_back(QDir::toNativeSeparators(QDir::rootPath()));
    QTest::mouseClick(option3, Qt::LeftButton);
    // The root path already ends in a separator, so none is added.
    EXPECT_EQ(window->outputFolder(), QDir::toNativeSeparators(QDir::rootPath()));

    // Option2 takes the first row's folder, ticked or not, once.
    workbench::SourceFiles& files = window->filePage()->sourceFiles();
    const QString first = QDir::toNativeSeparators(services.root() + "/in/a.xls");
    // The second row is in another folder. Only the first row's folder is taken.
    files.append({first, QDir::toNativeSeparators(services.root() + "/other/b.xls")});
    QTest::mouseClick(option2, Qt::LeftButton);
    EXPECT_EQ(window->outputFolder(), QDir::toNativeSeparators(services.root() + "/in/"));
    // There is still only the message from the earlier Option2 click, so no new one was shown.
    EXPECT_EQ(services.messages.shown.size(), 1u);

    // Label3 opens the folder in force.
    QTest::mouseClick(control<QLabel>("Label3"), Qt::LeftButton);
    // The click goes to the desktop double, which records the folder now in force.
    EXPECT_EQ(services.desktop.opened, QStringList(window->outputFolder()));
}
