#include "workbench/ProductBrowser.h"

#include <QWebEngineView>

// Called on the window's thread once the main window is on screen.
extern "C" Q_DECL_EXPORT QWidget* oskelCreateProductBrowser(QWidget* parent)
{
    return new QWebEngineView(parent);
}
