#pragma once

#include "sheet/io/cfb/LittleEndian.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sheet::io::xls {

// Appends BIFF8 records to a stream held in memory. Positions are stream offsets, for the
// records that point at each other (BOUNDSHEET, INDEX, DBCELL, EXTSST).
class BiffRecordWriter {
public:
    std::size_t position() const { return m_out.size(); }
    std::vector<std::uint8_t>& bytes() { return m_out; }

    // A record whose data is longer than a record holds continues in CONTINUE records, cut
    // at any byte (for records without strings that span the cut).
    void record(std::uint16_t id, const std::vector<std::uint8_t>& data);
    void record(std::uint16_t id, const std::uint8_t* data, std::size_t size);
    void record16(std::uint16_t id, std::uint16_t value);

    // Reserves a record of `size` data bytes and returns where its data starts.
    std::uint8_t* append(std::uint16_t id, std::uint16_t size)
    {
        const std::size_t at = m_out.size();
        m_out.resize(at + 4 + size);
        le::set16(m_out.data() + at, id);
        le::set16(m_out.data() + at + 2, size);
        return m_out.data() + at + 4;
    }

    void patch32(std::size_t pos, std::uint32_t v) { le::set32(m_out.data() + pos, v); }

private:
    std::vector<std::uint8_t> m_out;
};

// An XLUnicodeString body for writing: UTF-16 units and whether each fits in one byte.
struct BiffString {
    explicit BiffString(std::string_view utf8);
    std::u16string units;
    bool wide = false;
    std::size_t charBytes() const { return wide ? 2 : 1; }
    void appendChars(std::vector<std::uint8_t>& out, std::size_t from, std::size_t count) const;
};

// Writes a record holding one string (cch u16, flags, chars) after `prefix`; when it does not
// fit, the characters go on in CONTINUE records that each start with a fresh flags byte, and a
// 16-bit character is never cut.
void writeStringRecord(BiffRecordWriter& w, std::uint16_t id, const std::vector<std::uint8_t>& prefix,
                       const BiffString& s);

} // namespace sheet::io::xls
