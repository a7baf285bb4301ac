#pragma once

#include <chrono>
#include <cstdint>
#if defined(__unix__)
#include <time.h>
#endif

namespace merge {

// Where a run spent its time, for the driver's --stats and the benchmarks.
struct RunStats {
    double readSeconds = 0;    // opening sources: what the run waited for them
    double mergeSeconds = 0;   // everything from engine start to the hand-over but reading
    double writeSeconds = 0;   // writing the result file
    double readCpuSeconds = 0; // processor time reading every source, summed over the threads that read them
    int readThreads = 1;       // threads that read the sources (1: the run's own)
    double runCpuSeconds = 0;  // processor time of the run's own thread up to the write
    std::uint64_t sourceCells = 0;  // cells of every source that opened
    std::uint64_t resultCells = 0;  // cells of the written result

    static double now()
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    // Processor time of the calling thread, where the system counts it (else the clock above).
    static double threadCpu()
    {
#if defined(__unix__)
        timespec t{};
        if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
            return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
#endif
        return now();
    }
};

} // namespace merge
