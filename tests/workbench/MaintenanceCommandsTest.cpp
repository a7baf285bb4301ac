// The hidden maintenance commands, on scripted process and window lists: nothing here touches a
// real process or window.
#include "Form1Fixture.h"

#include "platform/Processes.h"
#include "platform/WindowList.h"
#include "workbench/FilePage.h"
#include "workbench/MaintenanceCommands.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QGroupBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <map>

using platform::Processes;
using platform::WindowList;

namespace {

// Fake process table. snapshot counts each call and returns entries as they stand. terminate only
// records the id and reports success. Entries never shrink, so every later snapshot sees the same
// list.
class ScriptedProcesses : public Processes {
public:
    std::vector<Entry> snapshot() override
    {
        ++snapshots;
        return entries;
    }
    bool terminate(const Entry& entry) override
    {
        ended.push_back(entry.id);
        return true;
    }

    std::vector<Entry> entries;
    int snapshots = 0;
    std::vector<std::int64_t> ended;
};

// Windows 1..n stacked bottom to top; `front` is the foreground one.
class ScriptedWindows : public WindowList {
public:
    explicit ScriptedWindows(QStringList titles, Handle front) : titles(std::move(titles)), front(front) {}

    bool available() const override { return true; }
    Handle foreground() override { return front; }
    // Steps one handle down. From foreground 5, a walk sees 4, 3, 2, 1 and then 0. Any handle
    // outside 1..size also gives 0, which ends a walk.
    Handle next(Handle window) override { return window > 1 && window <= Handle(titles.size()) ? window - 1 : 0; }
    QString title(Handle window) override
    {
        // Handles are 1-based, so handle 2 reads titles[1]. Out-of-range handles give an empty
        // title.
        return window >= 1 && window <= Handle(titles.size()) ? titles.at(qsizetype(window - 1)) : QString();
    }
    Handle findByTitle(const QString& title) override
    {
        // Searches from the top handle down. With duplicate titles, the highest handle wins; 0
        // means no window has that title.
        for (Handle w = Handle(titles.size()); w >= 1; --w)
            if (titles.at(qsizetype(w - 1)) == title)
                return w;
        return 0;
    }
    // Posted Enter and close messages are only recorded, in call order, for the tests to read
    // back.
    void postEnter(Handle window) override { entered.push_back(window); }
    void postClose(Handle window) override { closed.push_back(window); }

    QStringList titles;
    Handle front;
    std::vector<Handle> entered;
    std::vector<Handle> closed;
};

// Hands the commands a list that lives on in the test: each command drops its list when done.
class ForwardingWindows : public WindowList {
public:
    explicit ForwardingWindows(WindowList& to) : m_to(to) {}
    bool available() const override { return m_to.available(); }
    Handle foreground() override { return m_to.foreground(); }
    Handle next(Handle window) override { return m_to.next(window); }
    QString title(Handle window) override { return m_to.title(window); }
    Handle findByTitle(const QString& title) override { return m_to.findByTitle(title); }
    void postEnter(Handle window) override { m_to.postEnter(window); }
    void postClose(Handle window) override { m_to.postClose(window); }

private:
    // Only a reference is held. The ScriptedWindows it forwards to must outlive it, and the
    // fixture's lastWindows keeps it alive.
    WindowList& m_to;
};

} // namespace

class MaintenanceTest : public Form1Fixture {
protected:
    void SetUp() override
    {
        Form1Fixture::SetUp();
        commands = window->maintenanceCommands();
        // processes is a fixture member, so the commands use this fake for the whole test.
        commands->setProcesses(processes);
        // The exact name appears in two case spellings (14, 15). The near misses are a longer
        // prefix (12), a suffix (13), the bare stem (16) and an empty name (17).
        processes.entries = {{11, "bash"}, {12, "xexcel.exe"}, {13, "excel.exe.bak"}, {14, "Excel.EXE"},
                             {15, "EXCEL.exe"}, {16, "excel"}, {17, ""}};
    }

    void useWindows(QStringList titles, WindowList::Handle front)
    {
        // Replacing lastWindows destroys the list from any earlier useWindows call.
        lastWindows = std::make_unique<ScriptedWindows>(std::move(titles), front);
        // The factory reads lastWindows only when called. Each command gets a fresh forwarder to
        // the list the test holds, so its recordings outlive the command.
        commands->setWindowListFactory([this] { return std::make_unique<ForwardingWindows>(*lastWindows); });
    }

    ScriptedProcesses processes;
    workbench::MaintenanceCommands* commands = nullptr;
    std::unique_ptr<ScriptedWindows> lastWindows;
};

TEST_F(MaintenanceTest, KillProcessByNameEndsTheFirstExactNameIgnoringCase)
{
    struct Case {
        const char* name;
        std::vector<std::int64_t> ended;
    };
    const Case cases[] = {
        {"EXCEL.exe", {14}}, {"excel.exe", {14}}, {"EXCEL.EXE", {14}}, {"excel", {16}},
        {"cel.exe", {}},     {"excel.ex", {}},    {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so each expectation sees only that call's termination.
        processes.ended.clear();
        workbench::KillProcessByName(processes, QString::fromLatin1(c.name));
        EXPECT_EQ(processes.ended, c.ended);
    }
    // An empty process table ends nothing.
    processes.entries.clear();
    processes.ended.clear();
    workbench::KillProcessByName(processes, "excel.exe");
    EXPECT_TRUE(processes.ended.empty());
}

TEST_F(MaintenanceTest, ForceCloseAsksThenCallsOneHundredAndOneTimes)
{
    auto* eeclose = control<QPushButton>("eeclose");
    EXPECT_EQ(eeclose->text(), QStringLiteral("close excel"));

    // The queued No answer returns before any snapshot is taken, which the zero count checks.
    services.messages.queueAnswer(platform::MessageBoxes::Answer::No);
    eeclose->click();
    EXPECT_EQ(processes.snapshots, 0);
    ASSERT_EQ(services.messages.shown.size(), 1u);
    const auto& box = services.messages.shown.front();
    EXPECT_EQ(box.text, QStringLiteral("1）将强制关闭所有EXCEL文件\r\n\r\n2）如有非软件打开的Excel文件，请注意保存\r\n\r\n"
                                       "3）点《是》执行，点《否》退出"));
    EXPECT_TRUE(box.title.isEmpty());
    EXPECT_EQ(box.icon, platform::MessageBoxes::Icon::Information);
    EXPECT_EQ(box.buttons, platform::MessageBoxes::Buttons::YesNo);

    services.messages.queueAnswer(platform::MessageBoxes::Answer::Yes);
    eeclose->click();
    EXPECT_EQ(processes.snapshots, workbench::MaintenanceCommands::kForceCloseCalls);
    // Each call takes a fresh snapshot and ends the first match. Because terminate leaves entries
    // unchanged, process 14 is ended on all 101 calls.
    EXPECT_EQ(processes.ended, std::vector<std::int64_t>(101, 14));  // the list here never changes
}

TEST_F(MaintenanceTest, Command20EndsOneProcessWithoutAsking)
{
    // Command20 lies on page 1, so that page is brought to the front first.
    control<QTabWidget>("SSTab1")->setCurrentIndex(1);
    control<QPushButton>("Command20")->click();
    // One snapshot and one termination, with no confirmation box, unlike eeclose.
    EXPECT_EQ(processes.snapshots, 1);
    EXPECT_EQ(processes.ended, std::vector<std::int64_t>{14});
    EXPECT_TRUE(services.messages.shown.empty());
}

TEST_F(MaintenanceTest, FcloseSaysNoSpreadsheetApplicationRuns)
{
    auto* list1 = control<QListWidget>("List1");
    control<QPushButton>("fclose")->click();
    // The fixture's process list holds no spreadsheet application, so only the message shows.
    // List1 stays empty and Text1 keeps its default caption.
    EXPECT_EQ(services.messages.shown.size(), 1u);
    EXPECT_EQ(list1->count(), 0);
    EXPECT_EQ(control<QLineEdit>("Text1")->text(), QStringLiteral("Text1"));
}

TEST_F(MaintenanceTest, WindowFinderWalksDownFromTheForegroundWindow)
{
    // Bottom to top: 1 .. 5; the foreground window's own title is not tested.
    useWindows({"底部 更新", "软件更新", "其它窗口", "记事本", "前台 更新"}, 5);
    // The walk starts below foreground window 5, passes 4 and 3 and stops at 2. The second message
    // text is the handle found, and that window receives one Enter.
    control<QPushButton>("ccc")->click();
    EXPECT_EQ(services.messages.texts(), QStringList({QStringLiteral("你要的窗口找到了, 它是:软件更新"), "2"}));
    ASSERT_NE(lastWindows, nullptr);
    EXPECT_EQ(lastWindows->entered, std::vector<WindowList::Handle>{2});

    // The timer's handler finds the same window, silently, and asks it to close.
    services.messages.shown.clear();
    // ccc does not start Timer1, so the test calls its handler directly.
    EXPECT_FALSE(commands->Timer1()->isActive());
    EXPECT_EQ(commands->Timer1()->interval(), 1000);
    commands->Timer1_Timer();
    EXPECT_TRUE(services.messages.shown.empty());
    // The handler repeats the search and posts close to handle 2, with no message and no second
    // Enter.
    EXPECT_EQ(lastWindows->closed, std::vector<WindowList::Handle>{2});
    EXPECT_EQ(lastWindows->entered.size(), 1u);  // only the one from ccc
}

TEST_F(MaintenanceTest, WindowFinderFindsNothingWithoutATitleOrAList)
{
    useWindows({"甲", "乙", "丙"}, 3);
    control<QPushButton>("ccc")->click();
    // No title in this list is the one sought, so the not-found text shows and neither Enter nor
    // close is posted.
    EXPECT_EQ(services.messages.texts(), QStringList{QStringLiteral("没有找到窗口。")});
    EXPECT_TRUE(lastWindows->entered.empty());
    commands->Timer1_Timer();
    EXPECT_TRUE(lastWindows->closed.empty());

    services.messages.shown.clear();
    // With the platform's own list for this argument, ccc reports that the desktop gives no window
    // list, instead of the plain not-found text.
    commands->setWindowListFactory([] { return platform::openWindowList(":4321"); });
    control<QPushButton>("ccc")->click();
    EXPECT_EQ(services.messages.texts(), QStringList{QStringLiteral("没有找到窗口：这个桌面不提供窗口列表。")});
}

TEST_F(MaintenanceTest, HiddenControlsLieUnderTheFileList)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* list1 = control<QListWidget>("List1");
    const QRect listArea(list1->mapTo(window.get(), QPoint(0, 0)), list1->size());
    for (const char* name : {"eeclose", "fclose", "Text1", "ccc", "Command6", "Command13", "Command7", "Command5",
                             "Command14", "o1", "o2", "o3", "shadd"}) {
        SCOPED_TRACE(name);
        auto* hidden = control<QWidget>(name);
        // Every hidden control is a direct child of Frame5, and its centre lies inside List1's
        // area.
        EXPECT_EQ(hidden->parentWidget(), static_cast<QWidget*>(window->filePage()->Frame5()));
        const QPoint middle = hidden->mapTo(window.get(), hidden->rect().center());
        EXPECT_TRUE(listArea.contains(middle));
        // childAt at that centre lands on List1 or one of its children. This means List1 is
        // stacked above each hidden control and covers it.
        QWidget* top = window->childAt(middle);
        EXPECT_TRUE(top == list1 || list1->isAncestorOf(top));
    }
    // Captions differ from object names: ccc reads "Command14", Command7 reads "sp1" and o1 reads
    // "01".
    EXPECT_EQ(control<QPushButton>("ccc")->text(), QStringLiteral("Command14"));
    EXPECT_EQ(control<QPushButton>("Command6")->text(), QStringLiteral("Command6"));
    EXPECT_EQ(control<QPushButton>("Command7")->text(), QStringLiteral("sp1"));
    EXPECT_EQ(control<QPushButton>("o1")->text(), QStringLiteral("01"));
}
