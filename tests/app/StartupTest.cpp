/*
 * Checks start-up from four sides: the session-bus decision, the application's style, font, names
 * and translated buttons, the main window as the program builds it, and the built program run as a
 * separate process. All tests share the one QApplication that main creates after prepareProcess.
 */
#include "app/RealServices.h"
#include "app/Startup.h"
#include "platform/WebSettingsStore.h"
#include "workbench/Form1.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontInfo>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QApplication* application() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

} // namespace

// D-Bus is told there is no session bus only when it could neither find one nor start one.
TEST(Startup, SessionBusReachableOnlyWhereDBusCouldFindOrStartOne)
{
    // Three runtime folders to compare: one with a bound socket named "bus", one with a plain file
    // of that name, and one empty.
    QTemporaryDir withBus;
    QTemporaryDir withFileNamedBus;
    QTemporaryDir empty;
    ASSERT_TRUE(withBus.isValid() && withFileNamedBus.isValid() && empty.isValid());
    // A listening socket named "bus", as the session's bus leaves in the runtime folder.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(withBus.filePath(QStringLiteral("bus")));
    // sun_path must also hold a terminating zero; `where` was zero-filled, so the byte after the
    // copied path is already zero.
    ASSERT_LT(size_t(socketPath.size()), sizeof(where.sun_path));
    std::memcpy(where.sun_path, socketPath.constData(), size_t(socketPath.size()));
    // Binding creates the socket node at the path, which is what the folder check looks for.
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&where), sizeof(where)), 0);
    QFile plain(withFileNamedBus.filePath(QStringLiteral("bus")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    const QByteArray withBusDir = QFile::encodeName(withBus.path());
    const QByteArray plainDir = QFile::encodeName(withFileNamedBus.path());
    const QByteArray emptyDir = QFile::encodeName(empty.path());
    // This launcher lies inside the empty folder and does not exist, so starting a bus with it
    // cannot succeed.
    const QByteArray missingLauncher = QFile::encodeName(empty.filePath(QStringLiteral("dbus-launch")));
    const char* launcher = "/bin/sh";  // any program that can be run
    struct Case {
        const char* address;
        const char* runtimeDir;
        const char* launcher;
        bool reachable;
    };
    // In the table a non-empty address is reachable even without a runtime folder, and an empty or
    // unset address falls back to the folder. There only a socket named "bus" counts, not a plain
    // file. With no bus anywhere, a launcher that runs makes the bus reachable (last row).
    const Case cases[] = {
        {"unix:path=/run/user/1000/bus", nullptr, missingLauncher.constData(), true},
        {"", withBusDir.constData(), missingLauncher.constData(), true},
        {nullptr, withBusDir.constData(), missingLauncher.constData(), true},
        {nullptr, plainDir.constData(), missingLauncher.constData(), false},
        {nullptr, emptyDir.constData(), missingLauncher.constData(), false},
        {nullptr, nullptr, missingLauncher.constData(), false},
        {"", "", missingLauncher.constData(), false},
        {nullptr, emptyDir.constData(), launcher, true},
    };
    // Each failure names its case and prints "(unset)" for null arguments.
    for (const Case& c : cases)
        EXPECT_EQ(app::sessionBusReachable(c.address, c.runtimeDir, c.launcher), c.reachable)
            << "address " << (c.address ? c.address : "(unset)") << ", runtime folder "
            << (c.runtimeDir ? c.runtimeDir : "(unset)") << ", launcher " << c.launcher;
    ::close(socket);
}

TEST(Startup, ApplicationStyleFontAndChineseButtons)
{
    // configureApplication is applied again to the shared application here, so this test does not
    // depend on test order.
    app::configureApplication(*application());

    EXPECT_EQ(QApplication::style()->name(), QStringLiteral("fusion"));
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("WenQuanYi Zen Hei"));
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Tolvane"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("OSKEL"));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
                             | QDialogButtonBox::No);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    // The Yes and No labels may carry a '&' accelerator mark and more text, so only their first
    // character is compared once '&' is removed.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')).left(1), QStringLiteral("是"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')).left(1), QStringLiteral("否"));
}

TEST(Startup, MainWindowAsTheProgramBuildsIt)
{
    app::configureApplication(*application());
    app::RealServices real;
    const platform::Services& services = real.services();
    // The test expects the real services to carry the default web settings.
    const platform::WebSettings defaults = platform::WebSettingsStore::defaults();
    EXPECT_EQ(services.web.productPageAddress, defaults.productPageAddress);
    EXPECT_EQ(services.web.webSiteAddress, defaults.webSiteAddress);
    EXPECT_EQ(services.web.chatContactLink, defaults.chatContactLink);
    // The work root is the OSKEL folder under the home folder, written with native separators.
    EXPECT_EQ(services.paths.workRoot, QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/OSKEL")));
    EXPECT_EQ(services.paths.programDir, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));

    const auto window = app::createMainWindow(real.services());
    // Replaces the window's process-exit action with one that does nothing, so closing the window
    // cannot end the test process.
    window->setProcessExit([] {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("TolvaneEXCELQuillmere VQOSKEL8.2"));
    EXPECT_EQ(window->SSTab1()->currentIndex(), 0);
    // The window must appear exactly once among the top-level widgets.
    EXPECT_EQ(QApplication::topLevelWidgets().count(window.get()), 1);
}

TEST(Startup, TheRealProgramStartsAndKeepsRunning)
{
    // The folder of the built program comes from the environment; without it the test fails here.
    const QString binDir = qEnvironmentVariable("MERGER_BIN_DIR");
    ASSERT_FALSE(binDir.isEmpty()) << "MERGER_BIN_DIR is not set";

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program start with no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The program itself must switch the browser sandbox off when it runs as root.
    environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    // Both are removed so that the program has to set up the browser sandbox itself.
    environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(binDir + QStringLiteral("/workbook-merger"), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();

    // Still running: it neither crashed nor gave up on its browser while starting.
    EXPECT_FALSE(program.waitForFinished(4000));
    // Killing and then waiting lets the process end before its error output is read.
    program.kill();
    program.waitForFinished(10000);

    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    // Any one of these substrings in the error output fails the test.
    for (const char* alarming : {"Running as root", "Segmentation", "FATAL", "Fatal", "Cannot", "QWidget::"})
        EXPECT_FALSE(errors.contains(QLatin1String(alarming))) << alarming << " in:\n" << errors.toStdString();
}

int main(int argc, char** argv)
{
    // Process set-up runs before the test framework and the QApplication exist.
    app::prepareProcess();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
