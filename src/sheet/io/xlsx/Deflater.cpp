#include "sheet/io/xlsx/Deflater.h"

#include "sheet/model/SheetError.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <memory>

namespace sheet::io::xlsx {

Deflater::Deflater(unsigned threads) : m_threads(threads == 0 ? 1 : threads) {}

Deflater::~Deflater()
{
    for (auto& f : m_pending)
        if (f.valid())
            f.wait();
}

Deflater::Piece Deflater::deflate(const std::string& chunk, bool last)
{
    Piece piece;
    piece.size = chunk.size();
    piece.crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size());

    auto level = std::make_unique<std::uint8_t[]>(ISAL_DEF_LVL1_DEFAULT);
    isal_zstream stream;
    isal_deflate_init(&stream);
    stream.level = 1;
    stream.level_buf = level.get();
    stream.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    stream.end_of_stream = last ? 1 : 0;
    stream.flush = last ? NO_FLUSH : SYNC_FLUSH;
    stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(chunk.data()));
    stream.avail_in = std::uint32_t(chunk.size());

    // Stored blocks bound the output: a few bytes per 64 KiB over the input.
    piece.bytes.resize(chunk.size() + chunk.size() / 16 + 1024);
    std::size_t written = 0;
    const auto done = [&] {
        if (stream.avail_in != 0)
            return false;
        return last ? stream.internal_state.state == ZSTATE_END : stream.internal_state.state == ZSTATE_NEW_HDR;
    };
    do {
        if (written == piece.bytes.size())
            piece.bytes.resize(piece.bytes.size() * 2);
        stream.next_out = reinterpret_cast<std::uint8_t*>(piece.bytes.data() + written);
        stream.avail_out = std::uint32_t(piece.bytes.size() - written);
        if (isal_deflate(&stream) != COMP_OK)
            throw SheetError(ErrorKind::Io, "the workbook data cannot be compressed");
        written = piece.bytes.size() - stream.avail_out;
    } while (!done());
    piece.bytes.resize(written);
    return piece;
}

void Deflater::collect(Piece piece)
{
    m_member.crc = std::uint32_t(crc32_combine(m_member.crc, piece.crc, z_off_t(piece.size)));
    m_member.size += piece.size;
    m_member.compressedSize += piece.bytes.size();
    m_member.pieces.push_back(std::move(piece.bytes));
}

void Deflater::submit(std::string chunk, bool last)
{
    if (m_threads == 1) {
        collect(deflate(chunk, last));
        return;
    }
    while (m_pending.size() >= m_threads) {
        collect(m_pending.front().get());
        m_pending.pop_front();
    }
    m_pending.push_back(std::async(std::launch::async, [chunk = std::move(chunk), last] { return deflate(chunk, last); }));
}

void Deflater::add(std::string chunk)
{
    if (!chunk.empty())
        submit(std::move(chunk), false);
}

DeflatedMember Deflater::finish(std::string lastChunk)
{
    submit(std::move(lastChunk), true);
    while (!m_pending.empty()) {
        collect(m_pending.front().get());
        m_pending.pop_front();
    }
    return std::move(m_member);
}

} // namespace sheet::io::xlsx
