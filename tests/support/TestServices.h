#pragma once

#include "platform/Services.h"
#include "support/RecordingDesktop.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBoxes.h"

#include <QTemporaryDir>

namespace testsupport {

// The whole services bundle made of test doubles. The work root and the program folder are
// folders inside a fresh temporary folder (neither is created); the web settings are the defaults,
// so the browser shows the bundled page.
class TestServices {
public:
    TestServices();
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    platform::Services& services() { return m_services; }
    QString root() const { return m_root.path(); }

    ScriptedMessageBoxes messages;
    ScriptedFileDialogs dialogs;
    RecordingDesktop desktop;
    RecordingClipboard clipboard;
    FixedClock clock;

private:
    QTemporaryDir m_root;
    platform::Services m_services;
};

} // namespace testsupport
