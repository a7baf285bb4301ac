#pragma once

#include <chrono>
#include <cstdint>

namespace merge {

// Where a run spent its time, for the driver's --stats and the benchmarks.
struct RunStats {
    double readSeconds = 0;    // opening sources
    double mergeSeconds = 0;   // everything from engine start to the hand-over but reading
    double writeSeconds = 0;   // writing the result file
    std::uint64_t sourceCells = 0;  // cells of every source that opened
    std::uint64_t resultCells = 0;  // cells of the written result

    static double now()
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

} // namespace merge
