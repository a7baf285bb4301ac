#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sheet::io::xlsx {

// One package member deflated: raw deflate bytes in pieces, with what the zip entry records.
struct DeflatedMember {
    std::vector<std::string> pieces;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;        // inflated
    std::uint64_t compressedSize = 0;
};

// Deflates a member handed over in chunks (ISA-L, level 1). Each chunk is deflated on its own
// and ends on a byte boundary, so the pieces simply follow each other, and the bytes depend
// only on where the caller cut the chunks, never on how many threads did the work. With more
// than one thread, chunks are deflated in the background while the caller builds the next.
class Deflater {
public:
    explicit Deflater(unsigned threads);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Hands each deflated piece, in order, to `sink` instead of keeping it: the member then
    // comes back from finish() without pieces. Call before the first add().
    void streamTo(std::function<void(const std::string&)> sink) { m_sink = std::move(sink); }

    void add(std::string chunk);
    // A chunk that `make` appends to an empty buffer, on a worker thread when there are
    // several; `make` must only read shared state. Exceptions it throws come out of a later
    // add() or finish().
    void add(std::function<void(std::string&)> make);
    DeflatedMember finish(std::string lastChunk);
    // An empty buffer to build the next chunk in: one that an earlier chunk gave back when
    // there is one, so streaming a large member reuses a few buffers instead of fresh memory.
    std::string buffer();

    // A cut size for callers that stream: big enough for good compression, small enough to
    // keep a few in flight.
    static constexpr std::size_t kChunkSize = 1u << 20;

private:
    struct Piece {
        std::string bytes;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
        std::string input;  // handed back for reuse
    };
    static Piece deflate(const std::string& chunk, bool last);
    static Piece build(const std::function<void(std::string&)>& make);
    void collect(Piece piece);
    void submit(std::string chunk, bool last);
    void submit(std::packaged_task<Piece()> job);
    void work();

    // Workers start with the second chunk, so small members never start any.
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<Piece()>> m_jobs;
    bool m_stopping = false;

    unsigned m_threads;
    std::deque<std::future<Piece>> m_pending;
    std::vector<std::string> m_spare;
    DeflatedMember m_member;
    std::function<void(const std::string&)> m_sink;
};

} // namespace sheet::io::xlsx
