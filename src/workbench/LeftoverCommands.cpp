#include "workbench/LeftoverCommands.h"

#include "merge/panels/Controls.h"

#include <QPushButton>

namespace workbench {

LeftoverCommands::LeftoverCommands(platform::Services& services, QWidget* frame5, QWidget* chainPage,
                                   std::function<QStringList()> sourcePaths, QObject* parent)
    : QObject(parent)
    , m_ruleExport(services, frame5 ? frame5->window() : nullptr)
    , m_sourcePaths(std::move(sourcePaths))
{
    if (frame5) {
        struct Button {
            const char* name;
            const char* caption;
            int left, top, width, height;
            void (LeftoverCommands::*handler)();
        };
        const Button buttons[] = {
            {"Command13", "Command13", 4680, 2280, 1455, 615, &LeftoverCommands::Command13_Click},
            {"Command7", "sp1", 2520, 2880, 1455, 615, &LeftoverCommands::Command7_Click},
            {"Command5", "Command5", 2520, 2280, 1455, 615, &LeftoverCommands::Command5_Click},
            {"Command14", "Command14", 4800, 3000, 1215, 615, &LeftoverCommands::Command14_Click},
            {"o1", "01", 720, 1800, 1455, 615, &LeftoverCommands::o1_Click},
            {"o2", "02", 720, 2280, 1455, 615, &LeftoverCommands::o2_Click},
            {"o3", "03", 720, 2880, 1455, 615, &LeftoverCommands::o3_Click},
            {"shadd", "SHADD", 5160, 3480, 1455, 495, &LeftoverCommands::shadd_Click},
        };
        for (const Button& b : buttons) {
            QPushButton* button = panels::addButton(frame5, b.name, QString::fromLatin1(b.caption), b.left, b.top,
                                                    b.width, b.height);
            connect(button, &QPushButton::clicked, this, b.handler);
        }
    }
    if (chainPage) {
        if (auto* command9 = chainPage->findChild<QPushButton*>(QStringLiteral("Command9")))
            connect(command9, &QPushButton::clicked, this, &LeftoverCommands::Command9_Click);
    }
}

void LeftoverCommands::Command9_Click() { m_ruleExport.run(m_sourcePaths ? m_sourcePaths() : QStringList()); }

} // namespace workbench
