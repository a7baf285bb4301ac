#pragma once

#include "sheet/io/xlsx/XmlParser.h"
#include "sheet/model/StringPool.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sheet::io::xlsx {

// xl/sharedStrings.xml into the application's string pool: entry i of the result is the pool id
// of shared string i. Rich text keeps only its characters; phonetic guides are left out.
class SharedStringsReader : public XmlHandler {
public:
    // More than `maxEntries` entries refuse the part (LimitExceeded).
    SharedStringsReader(StringPool& pool, std::vector<std::uint32_t>& out, std::size_t maxEntries = 1u << 31)
        : m_pool(pool), m_out(out), m_maxEntries(maxEntries) {}
    void startElement(std::string_view name, const char** attrs) override;
    void endElement(std::string_view name) override;
    void characters(std::string_view text) override;

private:
    StringPool& m_pool;
    std::vector<std::uint32_t>& m_out;
    std::size_t m_maxEntries;
    std::string m_text;
    bool m_inItem = false;
    bool m_inText = false;
    int m_phonetic = 0;
};

} // namespace sheet::io::xlsx
