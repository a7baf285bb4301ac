#pragma once

#include <cstdint>
#include <string_view>

namespace sheet::io::xls {

// Number formats that a BIFF8 file names by id alone (no FORMAT record). The CJK date ids
// 27-36 and 50-58 carry their zh-CN codes.

// The code for a built-in id, or nullptr when the id has none.
const char* builtinFormatCode(std::uint16_t id);

// The built-in id whose code is `code`, or -1. Only ids that every Excel shows the same way are
// returned, so a writer never relies on a locale-dependent id.
int portableBuiltinFormatId(std::string_view code);

} // namespace sheet::io::xls
