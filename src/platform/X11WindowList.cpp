#include "platform/WindowList.h"

#include <vector>

#ifdef MERGER_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#endif

namespace platform {

namespace {

class NoWindowList : public WindowList {
public:
    bool available() const override { return false; }
    Handle foreground() override { return 0; }
    Handle next(Handle) override { return 0; }
    QString title(Handle) override { return {}; }
    Handle findByTitle(const QString&) override { return 0; }
    void postEnter(Handle) override {}
    void postClose(Handle) override {}
};

#ifdef MERGER_HAVE_X11

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Xlib's default error handler ends the process; a window may vanish between two calls, so errors
// are swallowed while our requests run. The handler is process-wide: restored on leaving.
class QuietErrors {
public:
    explicit QuietErrors(Display* display) : m_display(display) { m_previous = XSetErrorHandler(ignoreErrors); }
    ~QuietErrors()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    Display* m_display;
    XErrorHandler m_previous;
};

// Top-level windows come from the window manager's stacking list when there is one (those are the
// windows that carry titles), else from the root window's children; both run bottom to top.
class X11WindowList : public WindowList {
public:
    explicit X11WindowList(Display* display) : m_display(display), m_root(DefaultRootWindow(display)) {}
    ~X11WindowList() override { XCloseDisplay(m_display); }

    bool available() const override { return true; }

    Handle foreground() override
    {
        const QuietErrors quiet(m_display);
        const std::vector<unsigned long> active = windowProperty(m_root, "_NET_ACTIVE_WINDOW");
        if (!active.empty() && active.front() != 0)
            return active.front();
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        if (focus == None || focus == PointerRoot)
            return 0;
        return topLevelOf(focus);
    }

    Handle next(Handle window) override
    {
        const std::vector<Window> windows = stacking();
        for (std::size_t i = 0; i < windows.size(); ++i)
            if (windows[i] == window)
                return i > 0 ? windows[i - 1] : 0;
        return 0;
    }

    QString title(Handle window) override
    {
        if (window == 0)
            return {};
        const QuietErrors quiet(m_display);
        return readTitle(Window(window));
    }

    Handle findByTitle(const QString& wanted) override
    {
        const std::vector<Window> windows = stacking();
        const QuietErrors quiet(m_display);
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (readTitle(*it) == wanted)
                return *it;
        return 0;
    }

    void postEnter(Handle window) override
    {
        const QuietErrors quiet(m_display);
        XKeyEvent key{};
        key.display = m_display;
        key.window = Window(window);
        key.root = m_root;
        key.same_screen = True;
        key.keycode = XKeysymToKeycode(m_display, XK_Return);
        key.time = CurrentTime;
        key.type = KeyPress;
        XSendEvent(m_display, Window(window), True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
        key.type = KeyRelease;
        XSendEvent(m_display, Window(window), True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
        XFlush(m_display);
    }

    void postClose(Handle window) override
    {
        const QuietErrors quiet(m_display);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = Window(window);
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, Window(window), False, NoEventMask, &event);
        XFlush(m_display);
    }

private:
    std::vector<unsigned long> windowProperty(Window window, const char* name)
    {
        std::vector<unsigned long> values;
        const Atom property = XInternAtom(m_display, name, True);
        if (property == None)
            return values;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, window, property, 0, 1 << 16, False, XA_WINDOW, &type, &format, &count,
                               &remaining, &data) == Success && data) {
            if (format == 32) {
                const auto* items = reinterpret_cast<const unsigned long*>(data);
                values.assign(items, items + count);
            }
            XFree(data);
        }
        return values;
    }

    std::vector<Window> stacking()
    {
        const QuietErrors quiet(m_display);
        const std::vector<unsigned long> managed = windowProperty(m_root, "_NET_CLIENT_LIST_STACKING");
        if (!managed.empty())
            return std::vector<Window>(managed.begin(), managed.end());
        std::vector<Window> windows;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(m_display, m_root, &root, &parent, &children, &count) && children) {
            windows.assign(children, children + count);
            XFree(children);
        }
        return windows;
    }

    Window topLevelOf(Window window)
    {
        for (int depth = 0; depth < 64; ++depth) {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
                return 0;
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
                return window;
            window = parent;
        }
        return 0;
    }

    QString readTitle(Window window)
    {
        const Atom netName = XInternAtom(m_display, "_NET_WM_NAME", True);
        const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", True);
        if (netName != None && utf8 != None) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long remaining = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, window, netName, 0, 4096, False, utf8, &type, &format, &count,
                                   &remaining, &data) == Success && data) {
                QString text;
                if (type == utf8 && format == 8)
                    text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(count));
                XFree(data);
                if (!text.isEmpty())
                    return text;
            }
        }
        XTextProperty property{};
        if (!XGetWMName(m_display, window, &property) || !property.value)
            return {};
        QString text;
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(m_display, &property, &list, &count) >= Success && list) {
            if (count > 0)
                text = QString::fromUtf8(list[0]);
            XFreeStringList(list);
        }
        XFree(property.value);
        return text;
    }

    Display* m_display;
    Window m_root;
};

#endif

} // namespace

std::unique_ptr<WindowList> openWindowList(const QByteArray& displayName)
{
#ifdef MERGER_HAVE_X11
    const QByteArray name = displayName.isEmpty() ? qgetenv("DISPLAY") : displayName;
    if (!name.isEmpty()) {
        if (Display* display = XOpenDisplay(name.constData()))
            return std::make_unique<X11WindowList>(display);
    }
#else
    (void)displayName;
#endif
    return std::make_unique<NoWindowList>();
}

} // namespace platform
