// Start-up: the time from starting the program to its main window being mapped on the X display,
// next to the same time for a bare Qt window of the same size. Goal: the program's main window
// within 1.5 times the bare window's time.
//
// Runs on $DISPLAY, or on a private Xvfb when none is set; and on the session bus that is set, or
// on a private one when none is (every desktop session has one; without it, the first D-Bus use
// of either program tries to start one, and the program makes that use before its window is
// mapped: its widgets report to the accessibility tools while they are built). --no-session-bus
// measures without one. Each program is started several times
// in turn (the first round only warms the file cache; the first argument sets the number of
// rounds, 7 by default); medians are printed. Beside the goal it prints the time to each window's
// first frame, the main thread's CPU time until mapped and the median of the rounds' own ratios,
// which a busy machine disturbs less, and what the bare window is spared.

#include "XDisplay.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalRatio = 1.5;
constexpr int kDefaultRounds = 7;

struct Program {
    const char* label;
    std::string path;
    std::string title;
};

class XWatch {
public:
    XWatch()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_netWmName = atom("_NET_WM_NAME");
        xcb_flush(m_connection);
        m_ok = true;
    }
    ~XWatch() { xcb_disconnect(m_connection); }

    bool ok() const { return m_ok; }

    struct Mapped {
        Clock::time_point at;
        xcb_window_t window = 0;  // the titled window itself, not a window-manager frame
        double cpuMs = 0;         // the program's main thread on the CPU until then
    };

    // Waits for a top-level window (or a window-manager frame holding it) titled `title` to be
    // mapped; nullopt when none is within `limit`.
    std::optional<Mapped> waitForMapped(const std::string& title, pid_t program, std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const auto now = Clock::now();
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
                std::free(event);
                if (!mapped)
                    continue;
                // Read before the title look-ups below, which take round trips while it runs on.
                const double cpuMs = mainThreadCpuMs(program);
                if (titled(window, title))
                    return Mapped{now, window, cpuMs};
                if (const xcb_window_t client = childTitled(window, title))
                    return Mapped{now, client, cpuMs};
            }
            pollfd wait{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&wait, 1, 50);
        }
        return std::nullopt;
    }

    // Waits for the mapped window's first frame: a strip along its bottom edge, where both windows
    // show their background, turns from what the screen held (black on a bare X server) to
    // something painted. nullopt when that does not happen within `limit`.
    std::optional<Clock::time_point> waitForPainted(xcb_window_t window, std::chrono::seconds limit)
    {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (!geometry)
            return std::nullopt;
        const int16_t top = int16_t(std::max(0, geometry->height - 4));
        const uint16_t width = std::min<uint16_t>(geometry->width, 64);
        std::free(geometry);
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            xcb_get_image_reply_t* image = xcb_get_image_reply(
                m_connection, xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, top, width, 2, ~0u),
                nullptr);
            const auto now = Clock::now();
            bool painted = false;
            if (image && image->depth == 24) {
                const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
                const int count = xcb_get_image_data_length(image) / 4;
                for (int i = 0; i < count && !painted; ++i) {
                    const uint32_t rgb = pixels[i] & 0xffffff;
                    painted = rgb != 0 && rgb != 0xffffff;
                }
            }
            std::free(image);
            if (painted)
                return now;
            usleep(500);
        }
        return std::nullopt;
    }

    void drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    std::string property(xcb_window_t window, xcb_atom_t name)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        std::string text;
        if (reply) {
            text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        size_t(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        return text;
    }

    bool titled(xcb_window_t window, const std::string& title)
    {
        return property(window, m_netWmName) == title || property(window, xcb_atom_t(XCB_ATOM_WM_NAME)) == title;
    }

    xcb_window_t childTitled(xcb_window_t window, const std::string& title)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        if (!tree)
            return 0;
        xcb_window_t found = 0;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
            if (titled(children[i], title))
                found = children[i];
        std::free(tree);
        return found;
    }

    // Time on the CPU of the process's first thread, from /proc/PID/schedstat (nanoseconds).
    static double mainThreadCpuMs(pid_t program)
    {
        const std::string path = "/proc/" + std::to_string(program) + "/schedstat";
        double ns = -1;
        if (FILE* file = std::fopen(path.c_str(), "r")) {
            if (std::fscanf(file, "%lf", &ns) != 1)
                ns = -1;
            std::fclose(file);
        }
        return ns < 0 ? -1 : ns / 1e6;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmName = XCB_ATOM_NONE;
    bool m_ok = false;
};

struct Start {
    double mappedMs = -1;  // process start to the main window mapped
    double paintedMs = -1; // process start to its first frame on the screen
    double cpuMs = -1;     // main-thread CPU time until mapped
};

// One start; mappedMs stays negative when no window came.
Start startOnce(XWatch& x, const Program& program, const std::string& home)
{
    x.drain();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("HOME=" + home);
    env.push_back("QT_QPA_PLATFORM=xcb");
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program.path;
    char* argv[] = {path.data(), nullptr};

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A process group of its own, so the browser's helper processes go with it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = -1;
    const auto started = Clock::now();
    const int failed = posix_spawn(&child, path.c_str(), nullptr, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return {};
    const auto mapped = x.waitForMapped(program.title, child, std::chrono::seconds(60));
    const auto painted = mapped ? x.waitForPainted(mapped->window, std::chrono::seconds(10)) : std::nullopt;
    // Let it settle a moment, as a user would look at it, then end the whole group.
    usleep(300 * 1000);
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    usleep(300 * 1000);
    Start start;
    if (!mapped)
        return start;
    const auto since = [&](Clock::time_point t) { return std::chrono::duration<double, std::milli>(t - started).count(); };
    start.mappedMs = since(mapped->at);
    start.cpuMs = mapped->cpuMs;
    if (painted)
        start.paintedMs = since(*painted);
    return start;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    // More rounds (a number among the arguments) steady the medians on a busy machine.
    int rounds = kDefaultRounds;
    bool sessionBus = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-session-bus") == 0)
            sessionBus = false;
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    if (!sessionBus)
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::optional<benchx::SessionBus> bus;
    if (sessionBus)
        bus.emplace();
    benchx::XDisplay display;
    if (!display.ok())
        return 1;
    XWatch x;
    if (!x.ok()) {
        std::fprintf(stderr, "cannot connect to the X display %s\n", display.name().c_str());
        return 1;
    }
    const std::filesystem::path bin = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::vector<Program> programs = {
        {"bare Qt window", (bin / "bench_bare_window").string(), "bare Qt window"},
        {"workbook-merger", (bin / "workbook-merger").string(), "TolvaneEXCELQuillmere VQOSKEL8.2"},
    };
    const std::string home = (std::filesystem::temp_directory_path() / "bench-startup-home").string();
    std::filesystem::create_directories(home);

    std::printf("display %s%s\n", display.name().c_str(), display.ownServer() ? " (private Xvfb, no window manager)" : "");
    std::printf("session bus: %s\n", !bus                 ? "none (--no-session-bus)"
                                      : !bus->ok()         ? "none (dbus-daemon could not be started)"
                                      : bus->own()         ? "a private dbus-daemon"
                                                           : "the one set in DBUS_SESSION_BUS_ADDRESS");
    std::vector<std::vector<Start>> starts(programs.size());
    for (int round = 0; round <= rounds; ++round) {
        for (size_t p = 0; p < programs.size(); ++p) {
            const Start start = startOnce(x, programs[p], home);
            if (start.mappedMs < 0) {
                std::fprintf(stderr, "%s: no window was mapped\n", programs[p].label);
                return 1;
            }
            if (round > 0)
                starts[p].push_back(start);
        }
    }
    const auto column = [&](size_t p, double Start::*figure) {
        std::vector<double> values;
        for (const Start& start : starts[p])
            values.push_back(start.*figure);
        return values;
    };
    for (size_t p = 0; p < programs.size(); ++p) {
        std::printf("%-16s start to mapped main window: median %7.1f ms  (", programs[p].label,
                    median(column(p, &Start::mappedMs)));
        if (rounds <= 12)
            for (double t : column(p, &Start::mappedMs))
                std::printf(" %.0f", t);
        std::printf(" %d rounds )\n", rounds);
    }
    const double bare = median(column(0, &Start::mappedMs));
    const double merger = median(column(1, &Start::mappedMs));
    std::printf("ratio %.2f  (goal: at most %.1f times the bare window) %s\n", merger / bare, kGoalRatio,
                merger / bare <= kGoalRatio ? "MET" : "NOT MET");

    // Beside the goal: the first frame on the screen (what the user sees), and the main thread's
    // CPU time until mapped, which other load on the machine does not stretch.
    std::printf("\nbeside the goal (medians):\n");
    for (size_t p = 0; p < programs.size(); ++p)
        std::printf("%-16s first frame %7.1f ms   main-thread CPU until mapped %6.1f ms\n", programs[p].label,
                    median(column(p, &Start::paintedMs)), median(column(p, &Start::cpuMs)));
    std::printf("CPU ratio %.2f\n", median(column(1, &Start::cpuMs)) / median(column(0, &Start::cpuMs)));
    // Each round starts the two one after the other: the ratio within a round is spared most of
    // the load that comes and goes on a shared machine.
    std::vector<double> paired;
    for (size_t r = 0; r < starts[0].size(); ++r)
        paired.push_back(starts[1][r].mappedMs / starts[0][r].mappedMs);
    std::printf("median of the rounds' own ratios %.2f\n", median(paired));
    std::printf("Charged to the program only: the bare window draws no text and no picture, so it never\n"
                "sets up fontconfig nor loads a font (the program's Chinese font is a 16 MB file) nor Qt's\n"
                "image plugins (which the frames' style pictures need); and it has no menu bar. Both pay\n"
                "the accessibility tools' D-Bus connection: the bare window after it is mapped, the program\n"
                "while it builds the window. Without a session bus D-Bus first tries to start one, which\n"
                "adds 10-15 ms to the program's time to mapped (see --no-session-bus).\n");
    return 0;
}
