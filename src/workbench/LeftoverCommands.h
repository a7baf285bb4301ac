#pragma once

#include "workbench/RuleExport.h"

#include <QObject>

#include <functional>

class QWidget;

namespace platform {
struct Services;
}

namespace workbench {

// The main window's controls that no user can reach: the developer test buttons of the file page
// (inside List1's rectangle, covered by it) and the rule export "保存规则" (Command9) below the
// chain page's bottom edge. The test buttons and wjm work on spreadsheet objects that no code
// assigns, so they do nothing; o2 does nothing by design.
class LeftoverCommands : public QObject {
    Q_OBJECT
public:
    // `sourcePaths` gives the source-file list's paths in order, read when the export runs.
    LeftoverCommands(platform::Services& services, QWidget* frame5, QWidget* chainPage,
                     std::function<QStringList()> sourcePaths, QObject* parent = nullptr);

    RuleExport& ruleExport() { return m_ruleExport; }

    void Command9_Click();  // "保存规则"

    // Work on objects no code assigns: nothing to do.
    void Command13_Click() {}
    void Command7_Click() {}
    void Command5_Click() {}
    void Command14_Click() {}
    void o1_Click() {}
    void o2_Click() {}
    void o3_Click() {}
    void shadd_Click() {}
    void wjm() {}
    void ShowFirstCell() {}

private:
    RuleExport m_ruleExport;
    std::function<QStringList()> m_sourcePaths;
};

} // namespace workbench
