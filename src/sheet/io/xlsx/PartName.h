#pragma once

#include <string>
#include <string_view>

namespace sheet::io::xlsx {

// Package part names as archive member names: no leading "/", "/" separators, lower case for
// comparisons (part names compare without regard to ASCII case).
std::string lowerPartName(std::string_view name);

// The member a relationship target points at. `sourcePart` is the part owning the relationship
// ("xl/workbook.xml"; empty for the package root). Relative targets resolve against its folder,
// absolute ones ("/xl/worksheets/sheet1.xml") against the package root; "." and ".." segments,
// backslashes and %XX escapes are resolved. Empty when the target climbs above the root.
std::string resolveTarget(std::string_view sourcePart, std::string_view target);

// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml"; "_rels/.rels" for the root ("").
std::string relationshipsPartOf(std::string_view part);

} // namespace sheet::io::xlsx
