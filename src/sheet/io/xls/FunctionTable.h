#pragma once

#include <cstdint>
#include <string_view>

namespace sheet::io::xls {

struct FunctionInfo {
    std::uint16_t index;      // function number in the file
    const char* name;
    std::uint8_t minArgs;
    std::uint8_t maxArgs;     // equal to minArgs: stored with a fixed-argument token
    char resultClass;         // 'R', 'V' or 'A'
    const char* argClasses;   // one letter per argument; the last one repeats
    bool isVolatile;

    bool fixedArgs() const { return minArgs == maxArgs; }
    char argClass(std::size_t i) const;
};

// The function with that number, or nullptr.
const FunctionInfo* functionByIndex(std::uint16_t index);
// Lookup ignoring ASCII case, or nullptr.
const FunctionInfo* functionByName(std::string_view name);

} // namespace sheet::io::xls
