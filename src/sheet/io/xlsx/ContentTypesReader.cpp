/*
 * Reads the Override and Default entries of [Content_Types].xml into two maps, with keys
 * normalised by lowerPartName. Lookups use the same normalisation. An Override on the exact part
 * name wins over a Default for the part's extension.
 */
#include "sheet/io/xlsx/ContentTypesReader.h"

#include "sheet/io/xlsx/PartName.h"

namespace sheet::io::xlsx {

std::string ContentTypes::typeOf(std::string_view partName) const
{
    const std::string key = lowerPartName(partName);
    if (auto it = overrides.find(key); it != overrides.end())
        return it->second;
    const auto dot = key.rfind('.');
    // A part has an extension only when its last dot comes after its last slash, so "xl/a.d/part"
    // has none and returns empty.
    if (dot != std::string::npos && key.find('/', dot) == std::string::npos)
        if (auto it = defaults.find(key.substr(dot + 1)); it != defaults.end())
            return it->second;
    return {};
}

void ContentTypesReader::startElement(std::string_view name, const char** attrs)
{
    if (name == "Override") {
        const char* part = attr(attrs, "PartName");
        const char* type = attr(attrs, "ContentType");
        // Entries that lack either attribute are skipped. emplace keeps the first entry when a
        // name is repeated.
        if (part && type)
            m_out.overrides.emplace(lowerPartName(part), type);
    } else if (name == "Default") {
        const char* ext = attr(attrs, "Extension");
        const char* type = attr(attrs, "ContentType");
        if (ext && type)
            m_out.defaults.emplace(lowerPartName(ext), type);
    }
}

} // namespace sheet::io::xlsx
