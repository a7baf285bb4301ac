#pragma once

#include "platform/Desktop.h"

#include <QMetaObject>

namespace platform {

// The system clipboard through QGuiApplication::clipboard().
class QtClipboard : public Clipboard {
public:
    ~QtClipboard() override;
    // Empties the clipboard. On X11 every wipe costs round trips to the X server and to the
    // clipboard's owner; a clipboard this object emptied, that no program has filled since, is
    // known to be empty and is left alone.
    void clear() override;

private:
    bool m_knownEmpty = false;
    QMetaObject::Connection m_watch;
};

} // namespace platform
