#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace platform {

// The desktop's top-level windows, for the hidden window-finder commands.
class WindowList {
public:
    using Handle = std::uint64_t;  // 0: no window

    virtual ~WindowList() = default;
    // False where the desktop offers no window list; every other member then finds nothing.
    virtual bool available() const = 0;
    virtual Handle foreground() = 0;
    // The window below `window` in the stacking order; 0 below the bottom one or for an unknown one.
    virtual Handle next(Handle window) = 0;
    virtual QString title(Handle window) = 0;
    // The topmost window whose title equals `title` exactly, or 0.
    virtual Handle findByTitle(const QString& title) = 0;
    // Hands the window an Enter key press, or asks it to close, without waiting.
    virtual void postEnter(Handle window) = 0;
    virtual void postClose(Handle window) = 0;
};

// The window list of the X display `displayName` (empty: $DISPLAY), or one that is not available
// when the program was built without X11 or no display answers.
std::unique_ptr<WindowList> openWindowList(const QByteArray& displayName = {});

} // namespace platform
