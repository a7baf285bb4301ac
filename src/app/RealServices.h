#pragma once

#include "platform/QtClipboard.h"
#include "platform/QtDesktop.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtMessageBoxes.h"
#include "platform/Services.h"
#include "platform/SystemClock.h"

namespace app {

// The real platform services of a running program. Needs a QApplication.
class RealServices {
public:
    RealServices();
    RealServices(const RealServices&) = delete;
    RealServices& operator=(const RealServices&) = delete;

    platform::Services& services() { return m_services; }

    // The work root ($HOME/OSKEL here, C:\OSKEL on Windows) and the executable's folder.
    static platform::Paths standardPaths();

private:
    platform::QtMessageBoxes m_messages;
    platform::QtFileDialogs m_dialogs;
    platform::QtDesktop m_desktop;
    platform::QtClipboard m_clipboard;
    platform::SystemClock m_clock;
    platform::Services m_services;
};

} // namespace app
