#include "app/Startup.h"

#include "workbench/Form1.h"
#include "workbench/Form3.h"
#include "workbench/MergeLauncher.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QImageReader>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QPointer>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>
#include <string>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef MERGER_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace app {

bool sessionBusReachable(const char* address, const char* runtimeDir, const char* launcher)
{
#ifdef Q_OS_UNIX
    if (address && *address)
        return true;
    struct stat found {};
    if (runtimeDir && *runtimeDir && ::stat((std::string(runtimeDir) + "/bus").c_str(), &found) == 0
        && S_ISSOCK(found.st_mode))
        return true;
    return ::access(launcher, X_OK) == 0;
#else
    (void)address, (void)runtimeDir, (void)launcher;
    return true;
#endif
}

void prepareProcess()
{
#ifdef Q_OS_UNIX
    // Set before any thread starts: the programs this one starts see the same.
    if (!sessionBusReachable(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"),
                             "/usr/bin/dbus-launch"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
#endif
    // No Qt::AA_ShareOpenGLContexts: it would set up OpenGL while the application starts. The
    // browser module, loaded once the window shows, draws without it.
#ifdef Q_OS_UNIX
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
}

void configureApplication(QApplication& application)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tolvane"));
    QCoreApplication::setApplicationName(QStringLiteral("OSKEL"));

    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The menu bar stays inside the main window (see Form1); without this, creating it would first
    // ask the desktop over D-Bus for a global menu that is never used.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);

    // Named explicitly: left to fontconfig, CJK text may come out in Japanese glyph forms.
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPointSizeF(9);
    application.setFont(font);

    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(translator);
}

std::jthread prepareFontsInBackground()
{
#ifdef MERGER_HAVE_FONTCONFIG
    return std::jthread([] { FcInit(); });
#else
    return {};
#endif
}

std::vector<std::jthread> warmUpInBackground()
{
    std::vector<std::jthread> threads;
    // The first widget that reports to the accessibility tools connects the application to the
    // session bus, which can take long (without a bus, D-Bus tries to start one); the connection
    // is made here meanwhile, and the main thread finds it made or under way.
    threads.emplace_back([] { QDBusConnection::sessionBus(); });
    threads.emplace_back([] { QFontDatabase::families(); });
    threads.emplace_back([] { QImageReader::supportedImageFormats(); });
    return threads;
}

std::unique_ptr<workbench::Form1> createMainWindow(platform::Services& services)
{
    // Page 0 goes to the screen first; the other pages are built right after its first frame.
    auto window = std::make_unique<workbench::Form1>(services, nullptr,
                                                     workbench::Form1::PageBuilding::PagesAfterFirstFrame);
    // The report window and the merges live as long as the main window.
    workbench::Form1* form1 = window.get();
    // A top-level window of its own, not owned by the main window: the main window is hidden during
    // and after every run, and an owned window can then lose its taskbar entry.
    auto* form3 = new workbench::Form3(services, form1, [form1] { return form1->outputFolder(); });
    QObject::connect(form1, &QObject::destroyed, [report = QPointer<workbench::Form3>(form3)] { delete report.data(); });
    auto* launcher = new workbench::MergeLauncher(services, form1, *form3, form1);
    // The menu works from the first frame on; the launcher connects the rest once every page is built.
    QObject::connect(form1, &workbench::Form1::reportWindowRequested, form3, &workbench::Form3::ShowReportWindow,
                     Qt::UniqueConnection);
    window->show();
    finishPages(*window);
    launcher->connectToMainWindow();
    return window;
}

void finishPages(workbench::Form1& window)
{
    if (!window.pagesBuilt() && window.isVisible()) {
        // A window that is not exposed by then (started minimised, say) is finished without it.
        QEventLoop wait;
        QObject::connect(&window, &workbench::Form1::pagesReady, &wait, &QEventLoop::quit);
        QTimer::singleShot(kFirstFrameWaitMs, &wait, &QEventLoop::quit);
        wait.exec();
    }
    window.ensurePagesBuilt();
}

} // namespace app
