#pragma once

#include "platform/Desktop.h"

#include <QUrl>

namespace platform {

// Opens paths and addresses with the desktop's default programs (QDesktopServices).
class QtDesktop : public Desktop {
public:
    bool open(const QString& target) override;

    // A target with a scheme of two or more letters ("https:", "tencent:", "file:") is a URL;
    // anything else, a drive path like "C:\x" included, is a local path.
    static QUrl toUrl(const QString& target);
};

} // namespace platform
