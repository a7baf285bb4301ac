#pragma once

#include "platform/WindowList.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace platform {
class Processes;
struct Services;
} // namespace platform

namespace workbench {

// Ends the first listed process whose executable name equals `exeName`, ignoring letter case;
// at most one per call, and only among the processes this user may end. Failures are silent.
void KillProcessByName(platform::Processes& processes, const QString& exeName);

// The hidden maintenance controls: on the file page, inside List1's rectangle and covered by it,
// "close excel" (eeclose), "fclose", the text box Text1, "Command14" (ccc) and "Command6"; the
// chain page's "Command20"; and the timer Timer1, which nothing enables. Command6 starts the chain
// merge; the merge launcher connects it.
class MaintenanceCommands : public QObject {
    Q_OBJECT
public:
    using WindowListFactory = std::function<std::unique_ptr<platform::WindowList>()>;

    // `frame5` holds the file-page controls; `chainPage` is searched for Command20. Processes and
    // windows are the running system's until replaced.
    MaintenanceCommands(platform::Services& services, QWidget* frame5, QWidget* chainPage, QObject* parent = nullptr);

    void setProcesses(platform::Processes& processes) { m_processes = &processes; }
    void setWindowListFactory(WindowListFactory factory) { m_windowList = std::move(factory); }

    QTimer* Timer1() const { return m_Timer1; }

    void eeclose_Click();
    void Command20_Click();
    void fclose_Click();
    void ccc_Click();
    void Timer1_Timer();

    // eeclose's number of calls, whatever the number of processes.
    static constexpr int kForceCloseCalls = 101;

private:
    // The window finder: from the foreground window down the stacking order to the first window
    // whose title contains "更新". Returns the window found by that title, or 0.
    platform::WindowList::Handle findUpdateWindow(platform::WindowList& windows, bool tell);

    platform::Services& m_services;
    platform::Processes* m_processes;
    WindowListFactory m_windowList;
    QWidget* m_dialogParent;
    QLineEdit* m_Text1 = nullptr;
    QTimer* m_Timer1 = nullptr;
};

} // namespace workbench
