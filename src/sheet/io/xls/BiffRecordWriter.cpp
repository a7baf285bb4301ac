/*
 * Encodes records into the writer's byte buffer. record() splits data across CONTINUE records at
 * any byte. writeStringRecord builds each piece itself, so a piece ends on a character boundary
 * and every continuation starts with the string's flags byte.
 */
#include "sheet/io/xls/BiffRecordWriter.h"

#include "sheet/io/cfb/Utf16.h"
#include "sheet/io/xls/BiffIds.h"

#include <algorithm>

namespace sheet::io::xls {

void BiffRecordWriter::record(std::uint16_t id, const std::vector<std::uint8_t>& data)
{
    record(id, data.data(), data.size());
}

void BiffRecordWriter::record(std::uint16_t id, const std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    // A do-while, so empty data still writes a header with length 0.
    do {
        const std::size_t take = std::min(size - done, rec::kMaxRecordData);
        std::uint8_t* p = append(done == 0 ? id : rec::Continue, std::uint16_t(take));
        std::copy(data + done, data + done + take, p);
        done += take;
    } while (done < size);
}

void BiffRecordWriter::record16(std::uint16_t id, std::uint16_t value)
{
    le::set16(append(id, 2), value);
}

BiffString::BiffString(std::string_view utf8) : units(utf16::fromUtf8(utf8))
{
    // A single unit above 0xFF makes the whole string two bytes per unit.
    for (char16_t u : units)
        if (u > 0xFF) {
            wide = true;
            break;
        }
}

void BiffString::appendChars(std::vector<std::uint8_t>& out, std::size_t from, std::size_t count) const
{
    for (std::size_t i = from; i < from + count; ++i) {
        out.push_back(std::uint8_t(units[i]));
        if (wide)
            out.push_back(std::uint8_t(units[i] >> 8));
    }
}

void writeStringRecord(BiffRecordWriter& w, std::uint16_t id, const std::vector<std::uint8_t>& prefix,
                       const BiffString& s)
{
    std::vector<std::uint8_t> data = prefix;
    le::put16(data, std::uint16_t(s.units.size()));
    data.push_back(s.wide ? 1 : 0);
    std::size_t done = 0;
    bool first = true;
    for (;;) {
        // Room is counted in characters; e.g. a 6-byte prefix plus the 2-byte count and the flags
        // byte leaves (8224 − 9) / 2 = 4107 wide characters.
        const std::size_t room = (rec::kMaxRecordData - data.size()) / s.charBytes();
        const std::size_t take = std::min(room, s.units.size() - done);
        s.appendChars(data, done, take);
        done += take;
        w.record(first ? id : rec::Continue, data);
        first = false;
        if (done >= s.units.size())
            return;
        // A continuation holds just the flags byte before the characters.
        data.assign(1, s.wide ? 1 : 0);
    }
}

} // namespace sheet::io::xls
