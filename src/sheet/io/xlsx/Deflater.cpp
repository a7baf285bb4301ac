/*
 * Compresses a member chunk by chunk into raw deflate pieces, either on the calling thread or on a
 * pool of workers. submit either deflates a chunk inline or queues a packaged_task and keeps its
 * future in m_pending. collect runs on the caller's thread in submission order; it folds each
 * piece's CRC and sizes into the member, then hands the bytes to the sink or keeps them. The mutex
 * guards only the job queue and the stop flag, while m_pending, m_spare and m_member are touched
 * only by the caller. finish submits the last chunk, drains the futures in order and returns the
 * member.
 */
#include "sheet/io/xlsx/Deflater.h"

#include "sheet/model/SheetError.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <cstring>
#include <memory>

namespace sheet::io::xlsx {

// Zero threads is treated as one, which means deflating inline.
Deflater::Deflater(unsigned threads) : m_threads(threads == 0 ? 1 : threads) {}

Deflater::~Deflater()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the lock so that a worker between its predicate check and its wait
        // cannot miss the wake-up.
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

void Deflater::work()
{
    for (;;) {
        std::packaged_task<Piece()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // A wake-up with no job can only mean stopping. Queued jobs are still run first, and
            // only an empty queue ends the worker.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The job runs outside the lock. An exception is stored in its future and comes out of
        // get() in collect.
        job();
    }
}

Deflater::Piece Deflater::deflate(const std::string& chunk, bool last)
{
    Piece piece;
    piece.size = chunk.size();
    // Each piece's CRC is computed on its own; collect joins the CRCs in order.
    piece.crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size());

    // Scratch memory stays with the thread: fresh pages for every chunk would cost more than
    // the deflating.
    struct Scratch {
        std::unique_ptr<std::uint8_t[]> level{new std::uint8_t[ISAL_DEF_LVL1_DEFAULT]};
        std::unique_ptr<std::uint8_t[]> out;
        std::size_t outSize = 0;
    };
    thread_local Scratch scratch;
    // Stored blocks bound the output: a few bytes per 64 KiB over the input.
    const std::size_t bound = chunk.size() + chunk.size() / 16 + 1024;
    if (scratch.outSize < bound) {
        scratch.out.reset(new std::uint8_t[bound]);
        scratch.outSize = bound;
    }

    // The level buffer starts clean for every chunk: igzip keeps state in it across streams,
    // and the bytes must not depend on which thread deflated what before.
    std::memset(scratch.level.get(), 0, ISAL_DEF_LVL1_DEFAULT);
    isal_zstream stream;
    isal_deflate_init(&stream);
    stream.level = 1;
    stream.level_buf = scratch.level.get();
    stream.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    stream.end_of_stream = last ? 1 : 0;
    // A chunk that is not the last ends with a sync flush, so its output stops on a byte boundary
    // and the next piece can follow it directly. The last chunk ends the stream with a final
    // block.
    stream.flush = last ? NO_FLUSH : SYNC_FLUSH;
    stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(chunk.data()));
    stream.avail_in = std::uint32_t(chunk.size());
    stream.next_out = scratch.out.get();
    stream.avail_out = std::uint32_t(bound);
    const int target = last ? ZSTATE_END : ZSTATE_NEW_HDR;
    while (stream.avail_in != 0 || stream.internal_state.state != target) {
        const std::uint32_t before = stream.avail_in + stream.avail_out;
        // Fails when output space runs out, when igzip reports an error, or when a call neither
        // consumes input nor produces output without reaching the target state. The last check
        // stops the loop from spinning forever.
        if (stream.avail_out == 0 || isal_deflate(&stream) != COMP_OK
            || (stream.avail_in + stream.avail_out == before && stream.internal_state.state != target))
            throw SheetError(ErrorKind::Io, "the workbook data cannot be compressed");
    }
    piece.bytes.assign(reinterpret_cast<const char*>(scratch.out.get()), bound - stream.avail_out);
    return piece;
}

void Deflater::collect(Piece piece)
{
    // crc32_combine joins the CRC so far with the piece's CRC, given the piece's length. The
    // result equals the CRC of the concatenated input.
    m_member.crc = std::uint32_t(crc32_combine(m_member.crc, piece.crc, z_off_t(piece.size)));
    m_member.size += piece.size;
    m_member.compressedSize += piece.bytes.size();
    if (m_sink)
        m_sink(piece.bytes);
    else
        m_member.pieces.push_back(std::move(piece.bytes));
    // Only buffers of at least a chunk's capacity are kept, and the spare list grows to at most
    // threads + 1 of them.
    if (piece.input.capacity() >= kChunkSize && m_spare.size() <= m_threads) {
        piece.input.clear();
        m_spare.push_back(std::move(piece.input));
    }
}

std::string Deflater::buffer()
{
    if (m_spare.empty()) {
        std::string fresh;
        fresh.reserve(kChunkSize + kChunkSize / 8);
        return fresh;
    }
    std::string spare = std::move(m_spare.back());
    m_spare.pop_back();
    return spare;
}

void Deflater::submit(std::string chunk, bool last)
{
    // With one thread, or a last chunk with nothing pending, the chunk is deflated inline and no
    // worker is started.
    if (m_threads == 1 || (last && m_pending.empty())) {
        Piece piece = deflate(chunk, last);
        piece.input = std::move(chunk);
        collect(std::move(piece));
        return;
    }
    submit(std::packaged_task<Piece()>([chunk = std::move(chunk), last]() mutable {
        Piece piece = deflate(chunk, last);
        piece.input = std::move(chunk);
        return piece;
    }));
}

void Deflater::submit(std::packaged_task<Piece()> job)
{
    // At most m_threads jobs are in flight. Before another is queued, the oldest is waited for and
    // collected, which bounds memory and keeps the output in order.
    while (m_pending.size() >= m_threads) {
        collect(m_pending.front().get());
        m_pending.pop_front();
    }
    // Workers are started only when the first job is queued.
    if (m_workers.empty())
        for (unsigned i = 0; i < m_threads; ++i)
            m_workers.emplace_back([this] { work(); });
    m_pending.push_back(job.get_future());
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

Deflater::Piece Deflater::build(const std::function<void(std::string&)>& make)
{
    // The build buffer belongs to the thread and keeps its capacity from one chunk to the next.
    thread_local std::string buffer;
    buffer.clear();
    make(buffer);
    return deflate(buffer, false);
}

void Deflater::add(std::function<void(std::string&)> make)
{
    if (m_threads == 1) {
        collect(build(make));
        return;
    }
    submit(std::packaged_task<Piece()>([make = std::move(make)] { return build(make); }));
}

void Deflater::add(std::string chunk)
{
    // Empty chunks are dropped because they add no bytes. finish still submits its chunk when it
    // is empty, since the last piece carries the final block.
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
