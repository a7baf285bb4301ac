#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sheet::io::xlsx {

// The fixed members around the sheets: [Content_Types].xml, the package relationships and the
// workbook relationships. Sheet n (1-based) is xl/worksheets/sheet<n>.xml with relationship
// "rId<n>"; styles and shared strings follow the sheets.
// `extra`: further entries, as markup.
std::string contentTypesXml(std::size_t sheetCount, bool sharedStrings, std::string_view extra = {});
std::string packageRelationshipsXml();
std::string workbookRelationshipsXml(std::size_t sheetCount, bool sharedStrings);
std::string sheetPartName(std::size_t sheetNumber);
// Relationships part of sheet N, and its text for external hyperlink targets ("rId1" upward).
std::string sheetRelationshipsPartName(std::size_t sheetNumber);
// `extra`: further relationship elements, as markup.
std::string externalLinksRelationshipsXml(const std::vector<std::string>& targets, std::string_view extra = {});

} // namespace sheet::io::xlsx
