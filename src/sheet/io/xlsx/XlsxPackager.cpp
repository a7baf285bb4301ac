/*
 * Writes parts into the zip one at a time. Each add or stream brackets its bytes with begin and
 * end on the ZipWriter, so calls must not overlap, and finish comes last.
 */
#include "sheet/io/xlsx/XlsxPackager.h"

namespace sheet::io::xlsx {

// A thread count of zero is taken as one.
XlsxPackager::XlsxPackager(const std::filesystem::path& path, unsigned deflateThreads)
    : m_zip(path), m_threads(deflateThreads == 0 ? 1 : deflateThreads)
{
}

void XlsxPackager::add(std::string_view name, std::string_view xml)
{
    // The whole text goes to the deflater in a single finish call, made through stream, so its
    // pieces still reach the file as they are produced.
    stream(name, [&](Deflater& deflater) { return deflater.finish(std::string(xml)); });
}

void XlsxPackager::add(std::string_view name, const DeflatedMember& member)
{
    m_zip.begin(name);
    for (const std::string& piece : member.pieces)
        m_zip.write(piece);
    // The CRC and uncompressed size are given by the member, not worked out from the pieces
    // written.
    m_zip.end(member.crc, member.size);
}

void XlsxPackager::stream(std::string_view name, const std::function<DeflatedMember(Deflater&)>& produce)
{
    m_zip.begin(name);
    Deflater deflater(m_threads);
    deflater.streamTo([this](const std::string& piece) { m_zip.write(piece); });
    const DeflatedMember member = produce(deflater);
    m_zip.end(member.crc, member.size);
}

void XlsxPackager::finish() { m_zip.finish(); }

} // namespace sheet::io::xlsx
