#pragma once

#include "sheet/model/Workbook.h"

#include <string>

namespace sheet::io::xlsx {

// xl/workbook.xml: the sheets in order with their names and visibility, and the active sheet,
// which must be a visible one. Sheet n (1-based) refers to relationship "rId<n>".
std::string workbookXml(const Workbook& book, std::size_t activeSheet);

// The sheet shown on opening: the workbook's active sheet, or the first visible one when that
// one is hidden (a workbook must show one).
std::size_t shownSheet(const Workbook& book);

} // namespace sheet::io::xlsx
