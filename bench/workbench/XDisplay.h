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

// The session bus for the programs a benchmark starts: $DBUS_SESSION_BUS_ADDRESS when it is set,
// otherwise a private dbus-daemon started here (its address is then set in the environment) and
// stopped with this object.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool ok() const { return !m_address.empty(); }
    bool own() const { return m_daemon > 0 && ok(); }

private:
    std::string m_address;
    pid_t m_daemon = -1;
};

} // namespace benchx
