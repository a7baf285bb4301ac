/*
 * Gives the benchmarks an X display and a D-Bus session bus, either the ones already named in the
 * environment or private servers started on demand. Both go through startServer, which forks the
 * server with the write end of a pipe named in its arguments and reads back the one line the
 * server writes once it is ready; that line becomes the display number or the bus address. The
 * environment variable is set only after an answer arrived, so programs started later find the
 * server, and each destructor stops only a server it started.
 */
#include "XDisplay.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace benchx {

namespace {

// Starts a server whose arguments name, in place of "{fd}", the descriptor it writes one line to
// once it is ready; returns that line (empty when it did not come) and sets `server`.
std::string startServer(std::vector<std::string> arguments, pid_t& server, int timeoutMs)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    for (std::string& argument : arguments)
        if (const auto at = argument.find("{fd}"); at != std::string::npos)
            argument.replace(at, 4, std::to_string(fds[1]));
    server = fork();
    if (server == 0) {
        close(fds[0]);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // With the parent's write end closed, a server that exits without writing makes read return 0,
    // so the loop ends on EOF instead of waiting out the timeout.
    close(fds[1]);
    std::string line;
    if (server > 0) {
        pollfd wait{fds[0], POLLIN, 0};
        // The timeout applies to each byte in turn, and a timeout returns whatever part of the
        // line arrived by then.
        while (poll(&wait, 1, timeoutMs) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
    }
    close(fds[0]);
    return line;
}

void stopServer(pid_t server)
{
    // Skips -1 (no server started, or fork failed), so nothing is signalled when $DISPLAY or the
    // bus address came from the environment.
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
}

} // namespace

XDisplay::XDisplay()
{
    if (const char* display = std::getenv("DISPLAY"); display && *display) {
        m_name = display;
        return;
    }
    // Xvfb writes its display number once it accepts connections.
    const std::string number = startServer(
        {"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, m_server, 15000);
    if (number.empty()) {
        std::fprintf(stderr, "could not start Xvfb (install it, or run with DISPLAY set)\n");
        return;
    }
    m_name = ":" + number;
    setenv("DISPLAY", m_name.c_str(), 1);
}

XDisplay::~XDisplay() { stopServer(m_server); }

SessionBus::SessionBus()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        m_address = address;
        return;
    }
    m_address = startServer({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"},
                            m_daemon, 10000);
    if (ok())
        setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
}

SessionBus::~SessionBus() { stopServer(m_daemon); }

} // namespace benchx
