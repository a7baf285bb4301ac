#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace platform {

// The machine's process list and forced termination, for the maintenance commands.
class Processes {
public:
    struct Entry {
        std::int64_t id = 0;
        QString exeName;  // the executable's file name, without folder
    };

    virtual ~Processes() = default;
    // The processes this user may end, in the order the system lists them. Empty when the list
    // cannot be read.
    virtual std::vector<Entry> snapshot() = 0;
    // Ends the process at once, provided it still runs an executable of the same name (a process
    // id may have been reused since the snapshot). Returns whether it was ended.
    virtual bool terminate(const Entry& entry) = 0;
};

// The running system's process list: /proc on Linux; an empty list where none is implemented.
Processes& systemProcesses();

// Linux: the executable name of a process from its /proc/<pid>/exe link target and its first
// command-line argument. Windows programs run by Wine are listed under their own name ("EXCEL.EXE"),
// which Wine puts in the first argument; everything else under the link target's file name.
QString executableName(const QString& exeLinkTarget, const QString& firstArgument);

} // namespace platform
