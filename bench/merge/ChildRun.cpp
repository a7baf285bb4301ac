/*
 * Starts another program with posix_spawnp, sends its standard output and error to files, waits
 * for it to exit, and fills a ChildRun from the kernel's resource usage. readDriverStats then
 * takes the driver's figures from the error file that run wrote.
 */
#include "ChildRun.h"

#include <chrono>
#include <cstdio>
#include <fstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace bench {

ChildRun runChild(const std::vector<std::string>& args, const std::string& out, const std::string& err)
{
    // posix_spawnp takes a null-terminated array of non-const char pointers, and the strings in
    // args stay alive for the whole call, so pointing into them is enough.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ChildRun run;
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // When spawning fails, status stays -1 and every figure except wallSeconds stays zero.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        rusage usage{};
        wait4(pid, &run.status, 0, &usage);
        run.peakKiB = usage.ru_maxrss;
        run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                         + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

DriverStats readDriverStats(const std::string& errFile)
{
    DriverStats s;
    std::ifstream errors(errFile);
    std::string line;
    // Stops at the first line where all five fields parse; when no line does, the zeros of
    // DriverStats remain.
    while (std::getline(errors, line))
        if (std::sscanf(line.c_str(), "stats: read %lf s, merge %lf s, write %lf s, source cells %llu, result cells %llu",
                        &s.read, &s.merge, &s.write, &s.sourceCells, &s.resultCells) == 5)
            break;
    return s;
}

} // namespace bench
