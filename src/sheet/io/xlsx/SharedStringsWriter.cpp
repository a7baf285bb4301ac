/*
 * Records the pool ids the sheets use in a table without repeats, then writes the table as a
 * compressed shared-strings part. The pool-id-to-index table is sized once from the pool. add()
 * checks bounds for new ids, and write() streams the entries to the Deflater in chunks.
 */
#include "sheet/io/xlsx/SharedStringsWriter.h"

#include "sheet/io/xlsx/XmlOut.h"
#include "sheet/model/SheetError.h"

namespace sheet::io::xlsx {

std::uint32_t SharedStringsWriter::add(std::uint32_t poolId)
{
    if (poolId >= m_indexOf.size())
        throw SheetError(ErrorKind::InvalidArgument, "a cell refers to a text that does not exist");
    // add() is reached only for an id with no index yet, so each call appends one new entry.
    // m_references counts every use and becomes the count attribute, while the table size is the
    // uniqueCount.
    ++m_references;
    m_indexOf[poolId] = std::uint32_t(m_texts.size());
    m_texts.push_back(poolId);
    return m_indexOf[poolId];
}

DeflatedMember SharedStringsWriter::write(Deflater& deflater) const
{
    XmlOut x;
    x.raw("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"");
    x.attr("count", m_references).attr("uniqueCount", m_texts.size()).raw(">");
    std::string& out = x.buffer();
    for (const std::uint32_t id : m_texts) {
        const std::string& text = m_pool.text(id);
        out += needsSpacePreserve(text) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        appendXmlText(out, text);
        out += "</t></si>";
        // Once the buffer reaches a chunk's size, it is handed to the deflater and replaced by
        // deflater.buffer(). This keeps large tables from building up as one string.
        if (out.size() >= Deflater::kChunkSize) {
            deflater.add(std::move(out));
            out = deflater.buffer();
        }
    }
    out += "</sst>";
    return deflater.finish(std::move(out));
}

} // namespace sheet::io::xlsx
