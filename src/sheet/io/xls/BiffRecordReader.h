#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sheet::io::xls {

using ByteSpan = std::span<const std::uint8_t>;

// Walks the records (id, length, data) of a BIFF stream. A last record cut short by the end of
// the stream ends the walk (truncated() tells); a sheet that was complete before it stays usable.
class BiffRecordReader {
public:
    BiffRecordReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // Moves to the next record; false when the stream has no further whole record.
    bool next();
    // Whether the walk ended at a record that runs past the end of the stream.
    bool truncated() const { return m_truncated; }
    // Moves to `pos` (a record start); the next next() reads the record there.
    void seek(std::size_t pos) { m_pos = pos; }
    std::size_t position() const { return m_pos; }

    std::uint16_t id() const { return m_id; }
    std::size_t offset() const { return m_offset; }
    const std::uint8_t* data() const { return m_data + m_offset + 4; }
    std::uint16_t size() const { return m_length; }
    ByteSpan span() const { return {data(), m_length}; }

    // Id of the record after the current one, or -1 at the end of the stream.
    int peekId() const;
    // The current record's data followed by the data of the CONTINUE records after it (which
    // are consumed). Segment bounds matter to strings, which restart their flags byte there.
    std::vector<ByteSpan> withContinues();

    // Throws Damaged with this record's offset.
    [[noreturn]] void fail(const std::string& what) const;
    // Throws Damaged unless the record has at least `n` bytes.
    void need(std::size_t n) const
    {
        if (m_length < n)
            fail("record too short");
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    std::size_t m_offset = 0;
    std::uint16_t m_id = 0;
    std::uint16_t m_length = 0;
    bool m_truncated = false;
};

// Reads fields from one record or from a record with its CONTINUE segments. Every read is
// checked; running out is a SheetError (Damaged).
class RecordCursor {
public:
    explicit RecordCursor(ByteSpan one) : m_segments{one}, m_total(one.size()) {}
    explicit RecordCursor(std::vector<ByteSpan> segments) : m_segments(std::move(segments))
    {
        for (const ByteSpan& s : m_segments)
            m_total += s.size();
    }

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    double f64();
    void skip(std::size_t n);
    std::size_t remaining() const { return m_total - m_before - m_pos; }
    bool atEnd() const { return remaining() == 0; }

    // Characters of an XLUnicodeString after its count and flags byte: 8-bit (Latin-1) or UTF-16.
    // At a segment bound the next segment starts with a fresh flags byte.
    std::string chars(std::size_t count, bool highByte);
    // `count` 8-bit characters in the workbook's code page (Excel 5/95 texts have no flags byte).
    std::string narrow(std::size_t count, std::uint16_t codePage);
    // XLUnicodeString: u16 count, flags, characters.
    std::string string16();
    // ShortXLUnicodeString: u8 count, flags, characters.
    std::string string8();
    // XLUnicodeRichExtendedString (SST entries): skips rich-text runs and phonetic data.
    std::string richString();

private:
    void settle();
    void nextSegment();
    std::vector<ByteSpan> m_segments;
    std::size_t m_total = 0;
    std::size_t m_seg = 0;
    std::size_t m_before = 0;  // bytes in the segments before m_seg
    std::size_t m_pos = 0;
};

} // namespace sheet::io::xls
