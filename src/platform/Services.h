#pragma once

#include "platform/Desktop.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"

#include <QString>

namespace platform {

// Where the program keeps its files. On Windows the work root is "C:\OSKEL"; elsewhere
// $HOME/OSKEL. Tests point both at temporary folders.
struct Paths {
    QString workRoot;     // the work root, no trailing separator
    QString programDir;   // the folder holding the executable and the template workbooks

    QString tempDir() const;  // workRoot + sep + "TEMP" + sep (trailing separator)
    QString outDir() const;   // workRoot + sep + "OUT" + sep
};

// The three web addresses the program shows or opens.
struct WebSettings {
    QString productPageAddress;
    QString webSiteAddress;
    QString chatContactLink;
};

// Everything the windows get from outside, built once in main() (or by a test).
struct Services {
    MessageBoxes& messages;
    FileDialogs& dialogs;
    Desktop& desktop;
    Clipboard& clipboard;
    Clock& clock;
    Paths paths;
    WebSettings web;
};

} // namespace platform
