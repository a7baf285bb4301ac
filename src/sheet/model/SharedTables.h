#pragma once

#include "sheet/model/StringPool.h"
#include "sheet/model/Style.h"

namespace sheet {

// What the workbooks of one application share: cell texts and formats. Readers intern into it,
// writers read from it.
struct SharedTables {
    StringPool strings;
    StyleTable styles;
};

} // namespace sheet
