#include "workbench/ProductBrowser.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QOpenGLContext>
#include <QWidget>

// Qt's own hook, which Qt::AA_ShareOpenGLContexts would have used while the application started.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace workbench {

QString productBrowserModulePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/product-browser");
}

QWidget* createProductBrowser(QWidget* parent)
{
    // The browser draws through an OpenGL context shared across threads. It is made here, just
    // before the browser engine loads, rather than while the application starts, where starting
    // OpenGL would keep the main window from showing.
    if (!QOpenGLContext::globalShareContext()) {
        auto* share = new QOpenGLContext(QCoreApplication::instance());
        share->create();
        qt_gl_set_global_share_context(share);
    }
    // Stays loaded for the rest of the run: the widget's code lives in it.
    QLibrary module(productBrowserModulePath());
    using Factory = QWidget* (*)(QWidget*);
    const auto factory = reinterpret_cast<Factory>(module.resolve(kProductBrowserEntry));
    return factory ? factory(parent) : nullptr;
}

} // namespace workbench
