/*
 * Reads a run's source workbooks on background threads ahead of the position the run asks for
 * next, so the run can take each one already loaded. The constructor starts the workers, and each
 * worker loops in work(): it claims the next position under m_mutex, reads that file with the lock
 * released, then stores the result in its slot. take() marks skipped positions Gone, waits for its
 * own slot to be Ready and moves the result out. Advancing m_wanted moves the window forward, so
 * more reads may start. Every counter and slot state is shared and is changed only while m_mutex
 * is held.
 */
#include "merge/SourceReadAhead.h"

#include "merge/RunStats.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <chrono>
#include <system_error>

namespace merge {

namespace {

// Before a file is read its size in memory is guessed from its size on disk: a packed sheet
// unfolds to a few times its bytes.
constexpr std::size_t kUnpackFactor = 4;

// Returns 0 when the size cannot be read, so a missing file adds nothing to the budget; a 1 MB
// file is counted as 4 MB.
std::size_t estimateFromFile(const std::filesystem::path& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : std::size_t(size) * kUnpackFactor;
}

} // namespace

SourceReadAhead::SourceReadAhead(std::vector<std::filesystem::path> paths, int threads, std::size_t memoryBudget)
    : m_paths(std::move(paths)), m_slots(m_paths.size()), m_window(std::size_t(std::max(1, threads))),
      m_budget(memoryBudget)
{
    // One thread per window position, but never more threads than there are paths; a threads value
    // below 1 counts as 1.
    const std::size_t count = std::min(m_window, m_paths.size());
    m_threads.reserve(count);
    try {
        for (std::size_t t = 0; t < count; ++t)
            m_threads.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for still read ahead; with none, take() reads at its turn.
    }
}

// A worker in the middle of a read finishes that read before it sees m_stop at its next wait, so
// join may block for one whole load.
SourceReadAhead::~SourceReadAhead()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_workAvailable.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

SourceReadAhead::Taken SourceReadAhead::read(const std::filesystem::path& path)
{
    Taken taken;
    // This is processor time of the calling thread, which is a worker or, with no workers, the
    // run's own thread.
    const double started = RunStats::threadCpu();
    try {
        taken.loaded = sheet::WorkbookCollection::load(path);
    } catch (...) {
        taken.error = std::current_exception();
    }
    taken.readSeconds = RunStats::threadCpu() - started;
    return taken;
}

bool SourceReadAhead::mayStart() const
{
    // The window limit: with m_wanted 3 and m_window 2, positions 3 and 4 may start and 5 may not.
    if (m_next >= m_paths.size() || m_next >= m_wanted + m_window)
        return false;
    // The position the run needs next ignores the budget, so reading never stalls even when one
    // source alone is larger than memoryBudget.
    return m_next == m_wanted || m_bytesAhead < m_budget;
}

void SourceReadAhead::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workAvailable.wait(lock, [this] { return m_stop || mayStart(); });
        if (m_stop)
            return;
        const std::size_t k = m_next++;
        // The reference stays valid with the lock released because m_slots is sized once in the
        // constructor and never resized.
        Slot& slot = m_slots[k];
        slot.state = State::Reading;
        slot.bytes = estimateFromFile(m_paths[k]);
        m_bytesAhead += slot.bytes;
        lock.unlock();

        Taken taken = read(m_paths[k]);
        // The measured size is taken before relocking, and it is 0 when the read threw.
        const std::size_t bytes = taken.loaded.book ? approximateBytes(taken.loaded) : 0;

        lock.lock();
        // The estimate is swapped for the measured size, so m_bytesAhead counts each slot once.
        m_bytesAhead -= slot.bytes;
        slot.bytes = 0;
        if (slot.state == State::Gone) {
            // Passed over while it was read: dropped, outside the lock.
            lock.unlock();
            taken = {};
            lock.lock();
            continue;
        }
        slot.taken = std::move(taken);
        slot.bytes = bytes;
        slot.state = State::Ready;
        m_bytesAhead += bytes;
        m_ready.notify_all();
    }
}

SourceReadAhead::Taken SourceReadAhead::take(std::size_t k, const std::function<void()>& whileWaiting)
{
    // With no workers each take reads its file on the calling thread, and whileWaiting is never
    // called.
    if (m_threads.empty())
        return k < m_paths.size() ? read(m_paths[k]) : Taken{};
    std::unique_lock lock(m_mutex);
    if (k >= m_slots.size())
        return {};
    std::vector<Taken> dropped;
    // Ready results are moved out so they are destroyed when `dropped` goes out of scope, which is
    // after the unlock. Slots still being read are only marked, and their worker throws the result
    // away.
    for (std::size_t j = m_wanted; j < k; ++j) {
        Slot& slot = m_slots[j];
        if (slot.state == State::Ready) {
            m_bytesAhead -= slot.bytes;
            dropped.push_back(std::move(slot.taken));
        }
        slot.state = State::Gone;
    }
    if (k > m_wanted)
        m_wanted = k;
    // Jumping m_next past the skipped positions means that Waiting slots before k are never read.
    if (m_next < m_wanted)
        m_next = m_wanted;
    m_workAvailable.notify_all();

    Slot& slot = m_slots[k];
    while (slot.state != State::Ready) {
        // whileWaiting runs only on a 10 ms timeout, with the lock released; a wake-up without a
        // timeout just rechecks the slot.
        if (m_ready.wait_for(lock, std::chrono::milliseconds(10)) == std::cv_status::timeout && whileWaiting) {
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
    }
    Taken taken = std::move(slot.taken);
    m_bytesAhead -= slot.bytes;
    slot.bytes = 0;
    slot.state = State::Gone;
    m_wanted = k + 1;
    lock.unlock();
    // Moving m_wanted past k opens a window place, so idle workers are woken.
    m_workAvailable.notify_all();
    return taken;
}

// Counts each stored row with its cell capacity, then each pooled string as its object, 8 more
// bytes and its character capacity. loaded.book must be non-null.
std::size_t SourceReadAhead::approximateBytes(const sheet::LoadedWorkbook& loaded)
{
    std::size_t bytes = 0;
    const sheet::Workbook& book = *loaded.book;
    for (std::size_t s = 0; s < book.sheetCount(); ++s) {
        const sheet::Worksheet& ws = book.sheet(s);
        for (const auto& entry : ws.storedRows())
            bytes += sizeof(entry) + entry.data.cells.capacity() * sizeof(sheet::Cell);
    }
    const sheet::StringPool& strings = loaded.tables->strings;
    for (std::uint32_t id = 0; id < strings.size(); ++id)
        bytes += sizeof(std::string) + 8 + strings.text(id).capacity();
    return bytes;
}

} // namespace merge
