#pragma once

#include <memory>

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

// The main window as the program starts it: loaded and shown.
std::unique_ptr<workbench::Form1> createMainWindow(platform::Services& services);

} // namespace app
