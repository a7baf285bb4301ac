#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <string>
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

    void add(std::string chunk);
    DeflatedMember finish(std::string lastChunk);

    // A cut size for callers that stream: big enough for good compression, small enough to
    // keep a few in flight.
    static constexpr std::size_t kChunkSize = 1u << 20;

private:
    struct Piece {
        std::string bytes;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
    };
    static Piece deflate(const std::string& chunk, bool last);
    void collect(Piece piece);
    void submit(std::string chunk, bool last);

    unsigned m_threads;
    std::deque<std::future<Piece>> m_pending;
    DeflatedMember m_member;
};

} // namespace sheet::io::xlsx
