/*
 * Streams a zip archive to a POSIX file descriptor through a 256 KiB buffer. begin() writes a
 * local header with zeroed CRC and sizes and records its offset. write() appends raw deflate data
 * and adds to the compressed size. end() patches CRC and sizes at offset 14 of that header, in the
 * buffer if it is still there, otherwise in the file with pwrite(). finish() writes one central
 * directory record per member, then Zip64 end records when the member count, directory offset or
 * directory size reaches its limit, then the end record, and closes the file. Each member takes
 * begin(), write() and end() in that order; finish() comes once after the last end().
 */
#include "sheet/io/zip/ZipWriter.h"

#include "sheet/model/SheetError.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sheet::io::zip {

namespace {

constexpr std::size_t kBufferSize = std::size_t(1) << 18;
constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;
constexpr std::uint16_t kUtf8Names = 0x0800;
constexpr std::uint16_t kDeflated = 8;
// Packs year 0 (1980) in bits 9 to 15, month 1 in bits 5 to 8 and day 1 in bits 0 to 4, giving 33.
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01, time 00:00

class Bytes {
public:
    // Little-endian, as every zip field is; u32 and u64 are built from two halves, low half first.
    Bytes& u16(std::uint16_t v)
    {
        m_out.push_back(char(v & 0xFF));
        m_out.push_back(char(v >> 8));
        return *this;
    }
    Bytes& u32(std::uint32_t v)
    {
        u16(std::uint16_t(v & 0xFFFF));
        return u16(std::uint16_t(v >> 16));
    }
    Bytes& u64(std::uint64_t v)
    {
        u32(std::uint32_t(v & kMax32));
        return u32(std::uint32_t(v >> 32));
    }
    Bytes& text(std::string_view s)
    {
        m_out.append(s);
        return *this;
    }
    const std::string& str() const { return m_out; }

private:
    std::string m_out;
};

// Values of 0xFFFFFFFF or more become 0xFFFFFFFF, the marker sending a reader to a Zip64 field;
// exactly 0xFFFFFFFF is marked too, so the real value must then be written there.
std::uint32_t low32(std::uint64_t v) { return v >= kMax32 ? kMax32 : std::uint32_t(v); }

} // namespace

ZipWriter::ZipWriter(const std::filesystem::path& path) : m_path(path)
{
    // Creates the file or truncates an existing one; O_CLOEXEC keeps the descriptor out of child
    // processes.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        fail("cannot start the workbook file", errno);
    m_buffer.reserve(kBufferSize);
}

ZipWriter::~ZipWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void ZipWriter::fail(const char* what, int error) const
{
    throw SheetError(ErrorKind::Io, std::string(what) + ": " + std::strerror(error), m_path.string());
}

void ZipWriter::flush()
{
    std::size_t done = 0;
    // Loops because write() may take fewer bytes than asked. EINTR retries, and a return of 0,
    // which sets no errno, is reported as ENOSPC.
    while (done < m_buffer.size()) {
        const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("cannot write the workbook", n < 0 ? errno : ENOSPC);
        done += std::size_t(n);
    }
    // Advanced only once the whole buffer is in the file, so m_written stays the file offset of
    // the buffer's start.
    m_written += m_buffer.size();
    m_buffer.clear();
}

void ZipWriter::put(const void* data, std::size_t n)
{
    // A piece that does not fit forces a flush; one of 256 KiB or more is then copied into the
    // emptied buffer and flushed at once instead of staying buffered.
    if (m_buffer.size() + n > kBufferSize) {
        flush();
        if (n >= kBufferSize) {
            m_buffer.assign(static_cast<const char*>(data), n);
            flush();
            return;
        }
    }
    m_buffer.append(static_cast<const char*>(data), n);
}

void ZipWriter::begin(std::string_view name)
{
    // Refuses a second begin() before end(), any call after finish() has closed the file, and
    // names that do not fit the 16-bit length field.
    if (m_open || m_fd < 0 || name.empty() || name.size() > 0xFFFF)
        throw SheetError(ErrorKind::InvalidArgument, "a workbook part cannot be added here", std::string(name));
    Entry e;
    e.name = std::string(name);
    // Counts both flushed and buffered bytes, so this is the header's position in the file.
    e.offset = m_written + m_buffer.size();
    Bytes h;
    // CRC and sizes are filled in by end().
    h.u32(0x04034b50).u16(20).u16(kUtf8Names).u16(kDeflated).u16(0).u16(kDosDate).u32(0).u32(0).u32(0);
    h.u16(std::uint16_t(name.size())).u16(0).text(name);
    put(h.str().data(), h.str().size());
    m_entries.push_back(std::move(e));
    m_open = true;
}

void ZipWriter::write(std::string_view rawDeflate)
{
    put(rawDeflate.data(), rawDeflate.size());
    // Only the compressed size is tracked here; the CRC and uncompressed size come from the caller
    // in end().
    m_entries.back().compressedSize += rawDeflate.size();
}

void ZipWriter::end(std::uint32_t crc, std::uint64_t size)
{
    Entry& e = m_entries.back();
    e.crc = crc;
    e.size = size;
    m_open = false;
    // A size of exactly 0xFFFFFFFF is refused as well, because in a 32-bit field that value would
    // mean the real size is in a Zip64 record.
    if (e.size >= kMax32 || e.compressedSize >= kMax32)
        throw SheetError(ErrorKind::LimitExceeded, "a part of the workbook is larger than 4 GB", e.name);
    Bytes fields;
    fields.u32(crc).u32(std::uint32_t(e.compressedSize)).u32(std::uint32_t(size));
    // 14 skips the signature (4), version (2), flags (2), method (2), time (2) and date (2),
    // reaching the CRC, compressed size and uncompressed size in that order.
    const std::uint64_t at = e.offset + 14;
    // At or past m_written the header is still buffered in full, since a header is at most 65,565
    // bytes and put() never splits a piece that small, so all 12 bytes lie inside the buffer.
    if (at >= m_written) {
        std::memcpy(m_buffer.data() + (at - m_written), fields.str().data(), fields.str().size());
        return;
    }
    // Flushed first because the 12 bytes may straddle the flushed and buffered parts; a later
    // flush of the buffer would otherwise overwrite the patched bytes with zeros.
    flush();
    const ssize_t n = ::pwrite(m_fd, fields.str().data(), fields.str().size(), off_t(at));
    if (n != ssize_t(fields.str().size()))
        fail("cannot write the workbook", n < 0 ? errno : ENOSPC);
}

void ZipWriter::finish()
{
    if (m_open || m_fd < 0)
        throw SheetError(ErrorKind::InvalidArgument, "the workbook file is not complete", m_path.string());
    const std::uint64_t directoryStart = m_written + m_buffer.size();
    for (const Entry& e : m_entries) {
        Bytes extra;
        // Only the offset can pass 32 bits, since end() keeps sizes below 4 GiB, so the Zip64
        // extra field carries just the 8-byte offset.
        if (e.offset >= kMax32)
            extra.u16(0x0001).u16(8).u64(e.offset);
        const bool zip64 = !extra.str().empty();
        Bytes h;
        // Version 4.5 is declared only for entries that carry a Zip64 field.
        h.u32(0x02014b50).u16(zip64 ? 45 : 20).u16(zip64 ? 45 : 20).u16(kUtf8Names).u16(kDeflated).u16(0).u16(kDosDate);
        h.u32(e.crc).u32(std::uint32_t(e.compressedSize)).u32(std::uint32_t(e.size));
        h.u16(std::uint16_t(e.name.size())).u16(std::uint16_t(extra.str().size())).u16(0).u16(0).u16(0).u32(0);
        h.u32(low32(e.offset)).text(e.name).text(extra.str());
        put(h.str().data(), h.str().size());
    }
    const std::uint64_t directoryEnd = m_written + m_buffer.size();
    const std::uint64_t directorySize = directoryEnd - directoryStart;
    const std::uint64_t count = m_entries.size();
    Bytes tail;
    // Exactly 65,535 members already take this path, because 0xFFFF in the 16-bit count is the
    // marker. With 70,000 members the end record carries 0xFFFF and the Zip64 record carries the
    // real count.
    if (count >= 0xFFFF || directoryStart >= kMax32 || directorySize >= kMax32) {
        // The Zip64 end record's size, 44, counts the bytes after that field; the locator that
        // follows points at the record, at directoryEnd, and names one disk.
        tail.u32(0x06064b50).u64(44).u16(45).u16(45).u32(0).u32(0).u64(count).u64(count).u64(directorySize).u64(directoryStart);
        tail.u32(0x07064b50).u32(0).u64(directoryEnd).u32(1);
    }
    const std::uint16_t count16 = count >= 0xFFFF ? 0xFFFF : std::uint16_t(count);
    tail.u32(0x06054b50).u16(0).u16(0).u16(count16).u16(count16).u32(low32(directorySize)).u32(low32(directoryStart)).u16(0);
    put(tail.str().data(), tail.str().size());
    flush();
    // m_fd is cleared before close(), so the destructor does not close the descriptor again even
    // when close() fails.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail("cannot write the workbook", errno);
}

} // namespace sheet::io::zip
