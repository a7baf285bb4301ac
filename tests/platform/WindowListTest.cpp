// The X11 window list on a private Xvfb display that this test starts and ends; its windows are
// the test's own.
#include "platform/WindowList.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

using platform::WindowList;

// Starts a private Xvfb on a free display and opens a raw Xlib connection to it, used to create
// windows and read the events sent to them.
class X11WindowListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists("/usr/bin/Xvfb"))
            GTEST_SKIP() << "Xvfb is needed";
        // -displayfd: the server picks a free display and writes its number to our stdout.
        server.start("/usr/bin/Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        ASSERT_TRUE(server.waitForStarted(10000));
        QByteArray number;
        // The display number may arrive in pieces, so reading goes on until its ending newline
        // appears or 20 seconds pass without output.
        while (!number.contains('\n') && server.waitForReadyRead(20000))
            number += server.readAllStandardOutput();
        ASSERT_TRUE(number.contains('\n')) << "Xvfb gave no display number";
        // The number becomes a display name such as ':5' for both this connection and the window
        // list.
        displayName = ":" + number.trimmed();
        display = XOpenDisplay(displayName.constData());
        ASSERT_NE(display, nullptr);
    }

    // Terminate is tried first; kill is used only if the server has not ended within five seconds.
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(5000)) {
                server.kill();
                server.waitForFinished(5000);
            }
        }
    }

    // Creates a 100x80 mapped window with a UTF-8 _NET_WM_NAME title that listens for key events,
    // so posted keys can be read back. XSync makes the window exist on the server before the list
    // is consulted.
    Window addWindow(const char* utf8Title)
    {
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 100, 80, 0, 0, 0);
        const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        XChangeProperty(display, window, netName, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8Title), int(qstrlen(utf8Title)));
        XSelectInput(display, window, KeyPressMask | KeyReleaseMask);
        XMapWindow(display, window);
        XSync(display, False);
        return window;
    }

    QProcess server;
    QByteArray displayName;
    Display* display = nullptr;
};

// Windows are created bottom to top, so walking down from the focused front goes Front, update,
// bottom, then 0. findByTitle needs the whole title; a prefix finds nothing.
TEST_F(X11WindowListTest, WalksTheStackingOrderAndReachesTheWindow)
{
    const Window bottom = addWindow("底部");
    const Window update = addWindow("软件更新");
    const Window front = addWindow("Front");
    XSetInputFocus(display, front, RevertToParent, CurrentTime);
    XSync(display, False);

    const std::unique_ptr<WindowList> windows = platform::openWindowList(displayName);
    ASSERT_TRUE(windows->available());
    EXPECT_EQ(windows->foreground(), front);
    EXPECT_EQ(windows->next(front), update);
    EXPECT_EQ(windows->next(update), bottom);
    EXPECT_EQ(windows->next(bottom), 0u);
    EXPECT_EQ(windows->next(0), 0u);
    EXPECT_EQ(windows->title(update), QStringLiteral("软件更新"));
    EXPECT_EQ(windows->title(0), QString());
    EXPECT_EQ(windows->findByTitle(QStringLiteral("软件更新")), update);
    EXPECT_EQ(windows->findByTitle(QStringLiteral("软件")), 0u);

    // A Return key press and a WM_DELETE_WINDOW client message are posted, then read back from
    // this connection's own event queue.
    windows->postEnter(update);
    windows->postClose(update);
    XSync(display, False);
    XEvent event;
    ASSERT_TRUE(XCheckTypedWindowEvent(display, update, KeyPress, &event));
    EXPECT_EQ(event.xkey.keycode, XKeysymToKeycode(display, XK_Return));
    ASSERT_TRUE(XCheckTypedWindowEvent(display, update, ClientMessage, &event));
    EXPECT_EQ(Atom(event.xclient.data.l[0]), XInternAtom(display, "WM_DELETE_WINDOW", False));

    // A window that is gone any moment now must not end the program.
    XDestroyWindow(display, update);
    XSync(display, False);
    EXPECT_EQ(windows->title(update), QString());
    windows->postEnter(update);
    EXPECT_EQ(windows->next(front), bottom);
}

// An unreachable display gives an object that reports itself unavailable and returns 0 from its
// lookups.
TEST(WindowList, WithoutADisplayNothingIsFound)
{
    const std::unique_ptr<WindowList> windows = platform::openWindowList(":4321");
    EXPECT_FALSE(windows->available());
    EXPECT_EQ(windows->foreground(), 0u);
    EXPECT_EQ(windows->findByTitle("x"), 0u);
}
