#pragma once

#include "sheet/io/xls/BiffRecordReader.h"
#include "sheet/model/Worksheet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sheet::io::xls {

// HLINK: a link on a cell range. Web addresses (and mail, and any other scheme) come from a URL
// moniker, paths from a file moniker, a place in the workbook ("Sheet2!A1") from the text mark.
// Empty when the record is malformed or holds a kind of link we cannot name: that link is lost,
// nothing else.
std::optional<Hyperlink> readHyperlink(ByteSpan record);

// HLINKTOOLTIP: the range it belongs to and the tip; false when malformed.
bool readHyperlinkTooltip(ByteSpan record, CellRect& rect, std::string& tooltip);

// The HLINK record data for a link inside the .xls grid; empty when it does not fit one record.
std::vector<std::uint8_t> hyperlinkRecord(const Hyperlink& link);
// The HLINKTOOLTIP record data; empty when the link has no tip or it does not fit.
std::vector<std::uint8_t> hyperlinkTooltipRecord(const Hyperlink& link);

} // namespace sheet::io::xls
