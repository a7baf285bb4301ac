#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

int envInt(const char* name, int fallback);

// Where a benchmark keeps its corpus and work folder: MERGE_BENCH_DIR, or a folder in /tmp.
std::filesystem::path benchRoot();

// Runs the merge driver once per iteration as a child process with `args` (which must ask for
// --stats), and reports its time split, cells per second and peak memory as counters. The work
// folder's results are removed after each run; `extra`, when given, adds its own counters first.
void runDriver(benchmark::State& state, const std::vector<std::string>& args, const std::filesystem::path& root,
               const std::function<void(benchmark::State&, double wallSeconds)>& extra = {});

} // namespace bench
