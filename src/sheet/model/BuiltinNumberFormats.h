#pragma once

#include <cstdint>
#include <string_view>

namespace sheet {

// Number formats that files refer to by id without spelling them out: ids 0-49 as the standard
// lists them, and the East Asian date and time ids (27-36, 50-58) with the codes a Chinese (PRC)
// installation shows.
//
// The two formats spell some of them differently: .xlsx as the package standard lists them,
// .xls as Excel shows them (en-US for the currency formats 5-8 and 41-44).
enum class FormatSpelling : std::uint8_t { Xlsx, Xls };

// The code for a built-in id, or nullptr when the id has none.
const char* builtinNumberFormatCode(std::uint32_t id, FormatSpelling spelling);

// The id under which a writer may store `code` without spelling it out, or -1. Only ids whose
// meaning does not depend on the reader's locale qualify, so the East Asian ones never do.
int portableBuiltinNumberFormatId(std::string_view code, FormatSpelling spelling);

} // namespace sheet
