#pragma once

#include <cstdint>
#include <string_view>

namespace sheet::io::xlsx {

// Number formats that packages refer to by id without spelling them out: ids 0-49 as the
// standard lists them, and the East Asian date and time ids (27-36, 50-58) with the codes a
// Chinese (PRC) installation shows. nullptr for ids with no code.
const char* builtinNumFmtCode(std::uint32_t id);

// The id under which a writer may store `code` without spelling it out, or -1. Only ids whose
// meaning does not depend on the reader's locale qualify, so the East Asian ones never do.
int builtinNumFmtId(std::string_view code);

} // namespace sheet::io::xlsx
