#pragma once

#include "platform/Desktop.h"

#include <QStringList>
#include <QUrl>

namespace platform {

// Opens paths and addresses with the desktop's default programs (QDesktopServices). Files are
// handed over through the desktop's opener command where there is one, whose exit status tells
// whether a program took the file.
class QtDesktop : public Desktop {
public:
    QtDesktop();

    bool open(const QString& target) override;
    // Runs the opener with the path and waits for its exit status, up to the time limit, keeping
    // the windows painted meanwhile. An opener still running at the limit has found a program (it
    // waits for it), which counts as taken. Without an opener: QDesktopServices.
    bool openFile(const QString& path) override;

    // The opener command and its leading arguments (the path is appended); empty for none.
    // "xdg-open" on Unix desktops other than macOS, when installed.
    void setOpener(const QStringList& command) { m_opener = command; }
    const QStringList& opener() const { return m_opener; }
    void setOpenerTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }

    // A target with a scheme of two or more letters ("https:", "tencent:", "file:") is a URL;
    // anything else, a drive path like "C:\x" included, is a local path.
    static QUrl toUrl(const QString& target);

private:
    QStringList m_opener;
    int m_timeLimitMs = 8000;
};

} // namespace platform
