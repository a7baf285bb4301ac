#include "workbench/MaintenanceCommands.h"

#include "merge/panels/Controls.h"
#include "merge/panels/Twips.h"
#include "platform/Processes.h"
#include "platform/Services.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace workbench {

namespace {

// GetWindowTextA into a buffer of 255: at most 254 characters and the terminating NUL.
constexpr int kTitleBuffer = 255;

QString readTitle(platform::WindowList& windows, platform::WindowList::Handle window)
{
    return windows.title(window).left(kTitleBuffer - 1);
}

} // namespace

void KillProcessByName(platform::Processes& processes, const QString& exeName)
{
    // No executable has an empty name; a process whose name could not be read must not match it.
    if (exeName.isEmpty())
        return;
    const QString wanted = exeName.toLower();
    for (const platform::Processes::Entry& entry : processes.snapshot()) {
        if (entry.exeName.toLower() == wanted) {
            processes.terminate(entry);
            return;
        }
    }
}

MaintenanceCommands::MaintenanceCommands(platform::Services& services, QWidget* frame5, QWidget* chainPage,
                                         QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_processes(&platform::systemProcesses())
    , m_windowList([] { return platform::openWindowList(); })
    , m_dialogParent(frame5 ? frame5->window() : nullptr)
{
    using panels::addButton;
    if (frame5) {
        // Inside List1's rectangle; the file page keeps List1 above them.
        QPushButton* eeclose = addButton(frame5, "eeclose", QStringLiteral("close excel"), 7080, 1800, 1455, 495);
        QPushButton* fclose = addButton(frame5, "fclose", QStringLiteral("fclose"), 7080, 2400, 1455, 495);
        m_Text1 = new QLineEdit(QStringLiteral("Text1"), frame5);
        m_Text1->setObjectName(QStringLiteral("Text1"));
        panels::placeTwips(m_Text1, 7080, 3000, 1455, 315);
        QPushButton* ccc = addButton(frame5, "ccc", QStringLiteral("Command14"), 8640, 1800, 1215, 495);
        addButton(frame5, "Command6", QStringLiteral("Command6"), 8640, 2400, 1215, 495);
        connect(eeclose, &QPushButton::clicked, this, &MaintenanceCommands::eeclose_Click);
        connect(fclose, &QPushButton::clicked, this, &MaintenanceCommands::fclose_Click);
        connect(ccc, &QPushButton::clicked, this, &MaintenanceCommands::ccc_Click);
    }
    if (chainPage) {
        if (auto* command20 = chainPage->findChild<QPushButton*>(QStringLiteral("Command20")))
            connect(command20, &QPushButton::clicked, this, &MaintenanceCommands::Command20_Click);
    }

    m_Timer1 = new QTimer(this);
    m_Timer1->setObjectName(QStringLiteral("Timer1"));
    m_Timer1->setInterval(1000);
    connect(m_Timer1, &QTimer::timeout, this, &MaintenanceCommands::Timer1_Timer);
}

void MaintenanceCommands::eeclose_Click()
{
    const QString text = QStringLiteral("1）将强制关闭所有EXCEL文件\r\n\r\n2）如有非软件打开的Excel文件，请注意保存\r\n\r\n"
                                        "3）点《是》执行，点《否》退出");
    const auto answer = m_services.messages.show(m_dialogParent, text, QString(),
                                                 platform::MessageBoxes::Icon::Information,
                                                 platform::MessageBoxes::Buttons::YesNo);
    if (answer != platform::MessageBoxes::Answer::Yes)
        return;
    for (int i = 0; i < kForceCloseCalls; ++i)
        KillProcessByName(*m_processes, QStringLiteral("EXCEL.exe"));
}

void MaintenanceCommands::Command20_Click() { KillProcessByName(*m_processes, QStringLiteral("excel.exe")); }

void MaintenanceCommands::fclose_Click()
{
    // The merges run on the program's own engine: no spreadsheet application runs for this
    // command to attach to, so nothing is listed, written to Text1 or closed.
    m_services.messages.show(m_dialogParent,
                             QStringLiteral("没有正在运行的EXCEL程序可以连接，没有关闭任何工作簿。"), QString(),
                             platform::MessageBoxes::Icon::Information);
}

platform::WindowList::Handle MaintenanceCommands::findUpdateWindow(platform::WindowList& windows, bool tell)
{
    platform::WindowList::Handle window = windows.foreground();
    QString buffer = readTitle(windows, window);
    while (window != 0) {
        window = windows.next(window);
        buffer = readTitle(windows, window);
        if (buffer.contains(QStringLiteral("更新"), Qt::CaseInsensitive)) {
            if (tell)
                m_services.messages.show(m_dialogParent, QStringLiteral("你要的窗口找到了, 它是:") + buffer);
            return windows.findByTitle(buffer);
        }
    }
    // No title holds the word: look for nothing rather than for whatever title was read last.
    return 0;
}

void MaintenanceCommands::ccc_Click()
{
    const std::unique_ptr<platform::WindowList> windows = m_windowList();
    if (!windows || !windows->available()) {
        m_services.messages.show(m_dialogParent, QStringLiteral("没有找到窗口：这个桌面不提供窗口列表。"));
        return;
    }
    const platform::WindowList::Handle found = findUpdateWindow(*windows, true);
    if (found == 0) {
        m_services.messages.show(m_dialogParent, QStringLiteral("没有找到窗口。"));
        return;
    }
    m_services.messages.show(m_dialogParent, QString::number(found));
    windows->postEnter(found);
}

void MaintenanceCommands::Timer1_Timer()
{
    const std::unique_ptr<platform::WindowList> windows = m_windowList();
    if (!windows || !windows->available())
        return;
    if (const platform::WindowList::Handle found = findUpdateWindow(*windows, false))
        windows->postClose(found);
}

} // namespace workbench
