#pragma once

#include "sheet/engine/Application.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace merge {

// Reads the sources of a run ahead of it on a few threads of its own, each into tables of its
// own, while the run pastes the source before. The run still takes the sources one by one in its
// own order and opens each at its turn (WorkbookCollection::Open), so everything it shows, and
// the result's tables, come in row order whatever the threads did.
//
// Bounded twice: at most `threads` sources are read or held ahead of the one the run takes next,
// and no further read starts while those held (or being read, by an estimate from the file's
// size) would pass `memoryBudget` bytes; the source the run needs next may always be read.
class SourceReadAhead {
public:
    SourceReadAhead(std::vector<std::filesystem::path> paths, int threads, std::size_t memoryBudget);
    ~SourceReadAhead();  // sources not taken are dropped; reads under way are waited for
    SourceReadAhead(const SourceReadAhead&) = delete;
    SourceReadAhead& operator=(const SourceReadAhead&) = delete;

    struct Taken {
        sheet::LoadedWorkbook loaded;
        std::exception_ptr error;   // what reading it threw; then `loaded` is empty
        double readSeconds = 0;     // processor time its read took
    };
    // The source at position k of the paths; positions must be asked in increasing order (ones
    // passed over are dropped unread or unused). `whileWaiting` is called every few milliseconds
    // until it is ready.
    Taken take(std::size_t k, const std::function<void()>& whileWaiting);

    // A rough size of a read workbook in memory.
    static std::size_t approximateBytes(const sheet::LoadedWorkbook& loaded);

private:
    enum class State { Waiting, Reading, Ready, Gone };
    struct Slot {
        State state = State::Waiting;
        Taken taken;
        std::size_t bytes = 0;     // held: measured; while reading: estimated
    };

    static Taken read(const std::filesystem::path& path);
    void work();
    bool mayStart() const;         // with m_mutex held

    std::vector<std::filesystem::path> m_paths;
    std::vector<Slot> m_slots;
    std::size_t m_window;
    std::size_t m_budget;
    std::size_t m_next = 0;        // the next position a thread reads
    std::size_t m_wanted = 0;      // the next position the run takes
    std::size_t m_bytesAhead = 0;  // held and estimated bytes of positions m_wanted ..
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_ready;
    std::vector<std::thread> m_threads;
};

} // namespace merge
