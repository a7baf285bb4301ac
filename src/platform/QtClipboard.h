#pragma once

#include "platform/Desktop.h"

namespace platform {

// The system clipboard through QGuiApplication::clipboard().
class QtClipboard : public Clipboard {
public:
    void clear() override;
};

} // namespace platform
