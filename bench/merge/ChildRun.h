#pragma once

#include <string>
#include <vector>

namespace bench {

// One child process run to its end, with what the kernel says it cost.
struct ChildRun {
    int status = -1;        // as wait4 gives it; 0 when it exited with 0
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;       // the child's own peak resident memory
};

// Runs args[0] with `args`, standard output and standard error into the given files.
ChildRun runChild(const std::vector<std::string>& args, const std::string& out, const std::string& err);

// The figures merge-run --stats prints on standard error; false when the file holds none.
struct DriverStats {
    double read = 0, merge = 0, write = 0;
    unsigned long long sourceCells = 0, resultCells = 0;
};
bool readDriverStats(const std::string& errFile, DriverStats& stats);

} // namespace bench
