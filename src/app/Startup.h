#pragma once

#include <memory>
#include <thread>
#include <vector>

class QApplication;

namespace platform {
struct Services;
}
namespace workbench {
class Form1;
}

// What main() does, in pieces a test can run too.
namespace app {

// Before the QApplication exists: the embedded browser's sandbox switched
// off when running as root, where it cannot start; and D-Bus told that there is no session bus
// when none is set, none is at the usual place and none can be started (see below).
void prepareProcess();

// Whether D-Bus, asked for the session bus, could find or start one: an address is set, the
// runtime folder holds the bus socket, or the launcher D-Bus starts one with is installed.
// Without any of these every attempt fails, but only after starting that launcher, and the
// toolkit tries again each time it is asked; the main window's first widgets ask.
bool sessionBusReachable(const char* address, const char* runtimeDir, const char* launcher);

// Names for the settings, the Fusion style, a font with Chinese glyphs and Qt's own Chinese
// texts for standard dialog buttons.
void configureApplication(QApplication& application);

// Start-up work the main window's first frame needs, done on threads of their own while the main
// thread goes on; each returned thread joins when it is destroyed.
// Before the QApplication: fontconfig's configuration and font caches, while the application
// connects to the display.
std::jthread prepareFontsInBackground();
// After it: the session bus connection, Qt's font database and its image plugins, while the main
// window is built.
std::vector<std::jthread> warmUpInBackground();

// The main window as the program starts it: loaded and shown, every page built (pages 1 to 6
// right after the first frame, see finishPages) and every start button connected.
std::unique_ptr<workbench::Form1> createMainWindow(platform::Services& services);

// Lets the shown window paint its first frame and build the rest of its pages after it; waits at
// most kFirstFrameWaitMs for that frame, then builds them anyway.
void finishPages(workbench::Form1& window);
inline constexpr int kFirstFrameWaitMs = 1000;

} // namespace app
