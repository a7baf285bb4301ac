/*
 * Splits a BIFF stream into records and reads typed fields from their data. BiffRecordReader::next
 * steps over 4-byte headers (id, length) and stops at a record that would run past the stream.
 * withContinues gathers a record and the CONTINUE records after it into segments. RecordCursor
 * walks those segments with a segment index and a position, counting the bytes of earlier segments
 * so remaining() stays exact. It throws Damaged as soon as a read passes the last segment. The
 * string readers follow the rule that a string resumed in a new segment starts with its own flags
 * byte.
 */
#include "sheet/io/xls/BiffRecordReader.h"

#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/io/cfb/Utf16.h"
#include "sheet/io/xls/BiffIds.h"
#include "sheet/io/xls/TextDecoder.h"
#include "sheet/model/SheetError.h"

#include <algorithm>

namespace sheet::io::xls {

bool BiffRecordReader::next()
{
    if (m_pos >= m_size)
        return false;
    // Fewer than four bytes left cannot hold a header, so the stream is cut rather than ended.
    if (m_size - m_pos < 4) {
        m_truncated = true;
        return false;
    }
    const std::uint16_t id = le::get16(m_data + m_pos);
    const std::uint16_t length = le::get16(m_data + m_pos + 2);
    // This subtraction cannot wrap: the check above leaves at least four bytes after m_pos.
    if (m_size - m_pos - 4 < length) {
        m_truncated = true;
        return false;
    }
    m_offset = m_pos;
    m_id = id;
    m_length = length;
    // m_pos moves past the data only once the whole record is known to be there.
    m_pos += 4 + std::size_t(length);
    return true;
}

int BiffRecordReader::peekId() const
{
    // Needs only the header's id; the length is checked by next().
    if (m_size - m_pos < 4 || m_pos >= m_size)
        return -1;
    return le::get16(m_data + m_pos);
}

std::vector<ByteSpan> BiffRecordReader::withContinues()
{
    std::vector<ByteSpan> segments{span()};
    const std::size_t first = m_offset;
    const std::uint16_t firstId = m_id;
    const std::uint16_t firstLength = m_length;
    // A cut-off CONTINUE is not taken (next() leaves the position), so the chain ends there.
    while (peekId() == rec::Continue && next())
        segments.push_back(span());
    // Report errors against the record that started the chain.
    m_offset = first;
    m_id = firstId;
    m_length = firstLength;
    return segments;
}

void BiffRecordReader::fail(const std::string& what) const
{
    char id[8];
    // Formats the id as four hex digits; e.g. 0x00FC reads as 00FC.
    std::snprintf(id, sizeof id, "%04X", m_id);
    throw SheetError(ErrorKind::Damaged, what + " (record 0x" + id + ")", "offset " + std::to_string(m_offset));
}

namespace {
[[noreturn]] void shortRecord() { throw SheetError(ErrorKind::Damaged, "record data ends early"); }
} // namespace

void RecordCursor::nextSegment()
{
    // m_before adds the finished segment's size, so remaining() = total − before − pos stays true.
    m_before += m_segments[m_seg].size();
    ++m_seg;
    m_pos = 0;
}

void RecordCursor::settle()
{
    // Loops, so empty segments are passed over too.
    while (m_seg < m_segments.size() && m_pos >= m_segments[m_seg].size())
        nextSegment();
}

std::uint8_t RecordCursor::u8()
{
    settle();
    if (m_seg >= m_segments.size())
        shortRecord();
    return m_segments[m_seg][m_pos++];
}

std::uint16_t RecordCursor::u16()
{
    // Low byte first; u32 and f64 build on this, so a read across a segment bound works byte by
    // byte.
    const std::uint16_t lo = u8();
    return std::uint16_t(lo | (u8() << 8));
}

std::uint32_t RecordCursor::u32()
{
    const std::uint32_t lo = u16();
    return lo | (std::uint32_t(u16()) << 16);
}

double RecordCursor::f64()
{
    std::uint8_t b[8];
    for (auto& x : b)
        x = u8();
    return le::getDouble(b);
}

void RecordCursor::skip(std::size_t n)
{
    while (n > 0) {
        settle();
        if (m_seg >= m_segments.size())
            shortRecord();
        const std::size_t take = std::min(n, m_segments[m_seg].size() - m_pos);
        m_pos += take;
        n -= take;
    }
}

std::string RecordCursor::chars(std::size_t count, bool highByte)
{
    std::string out;
    // The count is only a claim: reserve little, the loop fails when the bytes run out.
    out.reserve(std::min<std::size_t>(count, 4096));
    while (count > 0) {
        // Crossing into the next segment consumes its flags byte, whose bit 0 picks the width of
        // the rest. E.g. for 10 characters with 4 bytes left in the segment: 4 are read as 8-bit,
        // then flags 0x01 makes the remaining 6 UTF-16.
        if (m_seg < m_segments.size() && m_pos >= m_segments[m_seg].size()) {
            nextSegment();
            if (m_seg >= m_segments.size())
                shortRecord();
            highByte = (m_segments[m_seg][m_pos++] & 0x01) != 0;
            continue;
        }
        if (m_seg >= m_segments.size())
            shortRecord();
        const ByteSpan seg = m_segments[m_seg];
        const std::size_t avail = seg.size() - m_pos;
        if (highByte) {
            const std::size_t take = std::min(count, avail / 2);
            if (take == 0)
                shortRecord();  // a 16-bit character split across records
            utf16::appendUtf16le(out, seg.data() + m_pos, take);
            m_pos += 2 * take;
            count -= take;
        } else {
            const std::size_t take = std::min(count, avail);
            utf16::appendLatin1(out, seg.data() + m_pos, take);
            m_pos += take;
            count -= take;
        }
    }
    return out;
}

std::string RecordCursor::narrow(std::size_t count, std::uint16_t codePage)
{
    std::string bytes;
    // The reservation is capped by the bytes actually left.
    bytes.reserve(std::min(count, remaining()));
    for (std::size_t i = 0; i < count; ++i)
        bytes += char(u8());
    return decodeCodePage(bytes, codePage);
}

std::string RecordCursor::string16()
{
    const std::size_t count = u16();
    const std::uint8_t flags = u8();
    return chars(count, flags & 0x01);
}

std::string RecordCursor::string8()
{
    const std::size_t count = u8();
    const std::uint8_t flags = u8();
    return chars(count, flags & 0x01);
}

std::string RecordCursor::richString()
{
    const std::size_t count = u16();
    const std::uint8_t flags = u8();
    std::size_t runs = 0;
    std::size_t ext = 0;
    // Field order: count, flags, an optional run count (flag 0x08), an optional extension size
    // (flag 0x04), the characters, then 4 bytes per run and the extension bytes, which are
    // skipped.
    if (flags & 0x08)
        runs = u16();
    if (flags & 0x04)
        ext = u32();
    std::string text = chars(count, flags & 0x01);
    skip(runs * 4);
    skip(ext);
    return text;
}

} // namespace sheet::io::xls
