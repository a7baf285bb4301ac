#pragma once

#include <string>
#include <vector>

namespace bench {

// One run of another program, with what the kernel counted for it.
struct ChildRun {
    int status = -1;  // as wait() reports it; -1 when it could not be started
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;  // peak resident memory
};

// Runs args[0] (a path, or a name looked up on PATH) with its standard output and error going to the files `out` and `err`.
ChildRun runChild(const std::vector<std::string>& args, const std::string& out, const std::string& err);

// The figures merge-run --stats writes to its standard error; zeros when the line is missing.
struct DriverStats {
    double read = 0, merge = 0, write = 0;
    unsigned long long sourceCells = 0, resultCells = 0;
};
DriverStats readDriverStats(const std::string& errFile);

} // namespace bench
