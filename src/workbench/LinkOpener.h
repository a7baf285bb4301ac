#pragma once

#include <QString>

class QWidget;

namespace platform {
struct Services;
}

namespace workbench {

// Opens a web address or chat link with the desktop's default program. When nothing on the machine
// takes it, a message names the address so the user can open it by hand.
void openLink(platform::Services& services, QWidget* parent, const QString& address);

// The message shown when no program opens `address`.
QString noOpenerMessage(const QString& address);

} // namespace workbench
