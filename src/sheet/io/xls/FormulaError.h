#pragma once

#include <stdexcept>
#include <string>

namespace sheet::io::xls {

// A formula that cannot be carried between A1 text and BIFF8 tokens. Never leaves the xls
// code: readers keep the cached value instead, writers write the cached value.
class FormulaUnsupported : public std::runtime_error {
public:
    explicit FormulaUnsupported(const std::string& what) : std::runtime_error(what) {}
};

} // namespace sheet::io::xls
