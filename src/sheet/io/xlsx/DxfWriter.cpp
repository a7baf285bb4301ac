/*
 * Collects differential formats and gives each distinct one an index in first-use order, then
 * writes them out as one <dxfs> element. index() builds a key from a format's font, number-format
 * flag and code, and remaining markup. The list and the key map are guarded by a mutex that
 * write() also takes.
 */
#include "sheet/io/xlsx/DxfWriter.h"

#include "sheet/io/xlsx/XmlOut.h"
#include "sheet/model/BuiltinNumberFormats.h"

namespace sheet::io::xlsx {

std::uint32_t DxfWriter::index(const DifferentialFormat& format)
{
    // The '\0' separators keep neighbouring fields apart, so two formats whose fields split
    // differently cannot build the same key.
    std::string key = format.font;
    key += '\0';
    key += format.hasNumFmt ? '1' : '0';
    key += format.numFmt;
    key += '\0';
    key += format.rest;
    const std::lock_guard lock(m_mutex);
    const auto [it, added] = m_index.try_emplace(std::move(key), std::uint32_t(m_formats.size()));
    if (added)
        m_formats.push_back(format);
    return it->second;
}

void DxfWriter::write(std::string& out, std::uint32_t firstNumFmtId) const
{
    const std::lock_guard lock(m_mutex);
    if (m_formats.empty()) {
        out += "<dxfs count=\"0\"/>";
        return;
    }
    std::map<std::string, std::uint32_t> custom;
    out += "<dxfs count=\"";
    appendInteger(out, m_formats.size());
    out += "\">";
    for (const DifferentialFormat& f : m_formats) {
        // The children as the file's order wants them: font, numFmt, then the rest.
        out += "<dxf>";
        out += f.font;
        if (f.hasNumFmt) {
            int id = portableBuiltinNumberFormatId(f.numFmt, FormatSpelling::Xlsx);
            if (id < 0)
                id = int(custom.try_emplace(f.numFmt, firstNumFmtId + std::uint32_t(custom.size())).first->second);
            out += "<numFmt numFmtId=\"";
            appendInteger(out, std::uint64_t(id));
            out += "\" formatCode=\"";
            appendXmlAttribute(out, f.numFmt);
            out += "\"/>";
        }
        out += f.rest;
        out += "</dxf>";
    }
    out += "</dxfs>";
}

} // namespace sheet::io::xlsx
