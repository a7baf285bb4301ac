/*
 * Prepares the process, starts font and warm-up work in the background, builds the main window
 * over the real services, then runs the event loop.
 */
#include "app/RealServices.h"
#include "app/Startup.h"
#include "workbench/Form1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    app::prepareProcess();
    const auto fonts = app::prepareFontsInBackground();
    QApplication application(argc, argv);
    app::configureApplication(application);
    const auto warm = app::warmUpInBackground();

    app::RealServices services;
    const auto window = app::createMainWindow(services.services());
    return application.exec();
}
