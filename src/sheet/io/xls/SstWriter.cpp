#include "sheet/io/xls/SstWriter.h"

#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/io/xls/BiffIds.h"
#include "sheet/io/xls/BiffRecordWriter.h"

#include <algorithm>

namespace sheet::io::xls {

namespace {

// Builds the SST record and its CONTINUE records in one buffer, tracking where each record's
// data starts so that string positions can be reported for EXTSST.
class SstBuffer {
public:
    explicit SstBuffer(std::size_t streamOffset) : m_streamOffset(streamOffset) { open(rec::Sst); }

    std::size_t room() const { return rec::kMaxRecordData - (m_out.size() - m_dataStart); }
    void open(std::uint16_t id)
    {
        if (!m_out.empty())
            close();
        m_headerAt = m_out.size();
        le::put16(m_out, id);
        le::put16(m_out, 0);
        m_dataStart = m_out.size();
    }
    void close() { le::set16(m_out.data() + m_headerAt + 2, std::uint16_t(m_out.size() - m_dataStart)); }
    std::vector<std::uint8_t>& out() { return m_out; }
    // Stream offset of the next byte, and its offset from the current record's header.
    std::uint32_t streamPos() const { return std::uint32_t(m_streamOffset + m_out.size()); }
    std::uint16_t recordPos() const { return std::uint16_t(m_out.size() - m_headerAt); }

private:
    std::vector<std::uint8_t> m_out;
    std::size_t m_streamOffset;
    std::size_t m_headerAt = 0;
    std::size_t m_dataStart = 0;
};

} // namespace

void SstWriter::write(BiffRecordWriter& w, const std::vector<const std::string*>& strings, std::uint32_t totalUses)
{
    SstBuffer buf(w.position());
    le::put32(buf.out(), totalUses);
    le::put32(buf.out(), std::uint32_t(strings.size()));

    // Every dsst-th string is indexed in EXTSST, at most 128 buckets as other writers do.
    const std::size_t dsst = std::max<std::size_t>(8, (strings.size() + 127) / 128);
    std::vector<std::pair<std::uint32_t, std::uint16_t>> index;

    for (std::size_t i = 0; i < strings.size(); ++i) {
        const BiffString s(*strings[i]);
        const std::size_t charBytes = s.charBytes();
        // The header (count, flags) and the first character stay together.
        if (buf.room() < 3 + (s.units.empty() ? 0 : charBytes))
            buf.open(rec::Continue);
        if (i % dsst == 0)
            index.push_back({buf.streamPos(), buf.recordPos()});
        le::put16(buf.out(), std::uint16_t(s.units.size()));
        buf.out().push_back(s.wide ? 1 : 0);
        std::size_t done = 0;
        while (done < s.units.size()) {
            std::size_t take = std::min(buf.room() / charBytes, s.units.size() - done);
            if (take == 0) {
                buf.open(rec::Continue);
                buf.out().push_back(s.wide ? 1 : 0);
                continue;
            }
            s.appendChars(buf.out(), done, take);
            done += take;
        }
    }
    buf.close();
    auto& bytes = w.bytes();
    bytes.insert(bytes.end(), buf.out().begin(), buf.out().end());

    std::vector<std::uint8_t> ext;
    le::put16(ext, std::uint16_t(dsst));
    for (const auto& [streamPos, recordPos] : index) {
        le::put32(ext, streamPos);
        le::put16(ext, recordPos);
        le::put16(ext, 0);
    }
    w.record(rec::ExtSst, ext);
}

} // namespace sheet::io::xls
