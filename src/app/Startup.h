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
// off when running as root, where it cannot start.
void prepareProcess();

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
