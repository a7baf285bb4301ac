#pragma once

#include "sheet/model/SheetRules.h"

#include <string>
#include <vector>

namespace sheet::io::xlsx {

class StylesWriter;

// A sheet's <conditionalFormatting> elements, their looks handed to the styles part. Rules are
// numbered by priority across the sheet in the order they held (pasted blocks never overlap).
void appendConditionalFormats(std::string& out, const std::vector<ConditionalFormat>& formats, StylesWriter& styles);

// "A1 B2:C4": the ranges inside the .xlsx grid; empty when none is.
std::string sqrefText(const std::vector<CellRect>& ranges);

} // namespace sheet::io::xlsx
