#pragma once

#include <QString>

class QWidget;

namespace workbench {

// The embedded browser lives in a module of its own ("product-browser", beside the program),
// loaded on first use. Its widget is a web view: property "url" (setting it loads the page),
// property "title", slot stop() and signal loadFinished(bool).
QWidget* createProductBrowser(QWidget* parent);

// The module's entry point.
inline constexpr const char* kProductBrowserEntry = "oskelCreateProductBrowser";
// Where it is looked for: the program's folder.
QString productBrowserModulePath();

} // namespace workbench
