#pragma once

#include "sheet/model/Style.h"

#include <cstdint>
#include <vector>

typedef struct lxw_workbook lxw_workbook;
typedef struct lxw_format lxw_format;

namespace sheet::io::xlsx {

// Our interned styles as libxlsxwriter formats, each made once, on first use. Style 0 (the
// default) has no format. The formats belong to the libxlsxwriter workbook.
class XlsxFormats {
public:
    XlsxFormats(lxw_workbook* workbook, const StyleTable& table);

    lxw_format* format(std::uint32_t styleId);

private:
    lxw_format* make(const Style& style);

    lxw_workbook* m_workbook;
    const StyleTable& m_table;
    std::vector<lxw_format*> m_formats;
    std::vector<std::uint8_t> m_made;
};

} // namespace sheet::io::xlsx
