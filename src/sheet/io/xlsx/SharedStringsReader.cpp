/*
 * Collects the text of each <si> from its <t> children, skipping those inside <rPh>. It then
 * decodes the text, interns it in the pool and appends the pool id. Flags track whether the parser
 * is inside an item or a text run, and a counter tracks the nesting depth of phonetic runs.
 */
#include "sheet/io/xlsx/SharedStringsReader.h"

#include "sheet/io/xlsx/XString.h"
#include "sheet/model/SheetError.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace sheet::io::xlsx {

void SharedStringsReader::startElement(std::string_view name, const char** attrs)
{
    if (name == "t") {
        // A <t> counts only inside an <si> and outside every <rPh>. The runs of rich text append
        // to the same buffer, so their characters join into one string.
        m_inText = m_inItem && m_phonetic == 0;
    } else if (name == "si") {
        m_inItem = true;
        m_text.clear();
    } else if (name == "rPh") {
        ++m_phonetic;
    } else if (name == "sst") {
        // A hint only: never reserve more than a modest amount on a file's word.
        if (const char* count = attr(attrs, "uniqueCount")) {
            std::uint32_t n = 0;
            std::from_chars(count, count + std::strlen(count), n);
            // from_chars leaves n at 0 on bad text, and the cap limits a large claimed count to
            // 1048576 reserved entries.
            m_out.reserve(std::min<std::uint32_t>(n, 1u << 20));
        }
    }
}

void SharedStringsReader::endElement(std::string_view name)
{
    if (name == "t") {
        m_inText = false;
    } else if (name == "si") {
        // The check comes before the push, so exactly maxEntries entries are accepted and the next
        // one throws.
        if (m_out.size() >= m_maxEntries)
            throw SheetError(ErrorKind::LimitExceeded,
                             "the shared string table holds more entries than its sheets could use", "sharedStrings");
        decodeXString(m_text);
        m_out.push_back(m_pool.intern(m_text));
        m_inItem = false;
    } else if (name == "rPh") {
        --m_phonetic;
    }
}

void SharedStringsReader::characters(std::string_view text)
{
    if (m_inText)
        m_text.append(text);
}

} // namespace sheet::io::xlsx
