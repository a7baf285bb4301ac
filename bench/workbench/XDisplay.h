#pragma once

#include <string>
#include <sys/types.h>

namespace benchx {

// An X display for the window benchmarks: $DISPLAY when it is set, otherwise a private Xvfb
// started here and stopped with this object. Construct it before any QApplication.
class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool ok() const { return !m_name.empty(); }
    const std::string& name() const { return m_name; }
    bool ownServer() const { return m_server > 0; }

private:
    std::string m_name;
    pid_t m_server = -1;
};

} // namespace benchx
