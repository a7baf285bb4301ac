#pragma once

#include "sheet/model/Grid.h"

#include <cstdint>

namespace sheet {

enum class CellType : std::uint8_t { Blank, Number, String, Boolean, Error, Formula };

// BIFF error codes, also used for xlsx error texts.
enum class ErrorCode : std::uint8_t {
    Null = 0x00,         // #NULL!
    Div0 = 0x07,         // #DIV/0!
    Value = 0x0F,        // #VALUE!
    Ref = 0x17,          // #REF!
    Name = 0x1D,         // #NAME?
    Num = 0x24,          // #NUM!
    NA = 0x2A,           // #N/A
    GettingData = 0x2B,  // #GETTING_DATA
};

const char* errorText(ErrorCode e);              // "#DIV/0!"
bool parseErrorText(const char* text, ErrorCode& out);

// One stored cell. A Blank cell exists only to carry a style. A Formula cell keeps its A1 text
// (without "=") in the worksheet's formula table and its last result in `cached*`.
struct Cell {
    ColIndex col = 0;
    std::uint32_t style = 0;        // id in StyleTable
    CellType type = CellType::Blank;
    CellType cachedType = CellType::Blank;  // Formula only: Number, String, Boolean, Error or Blank
    ErrorCode error = ErrorCode::Null;      // Error, or a formula's cached error
    std::uint8_t flags = 0;                 // kArrayFormula, ...
    std::uint32_t formula = 0;              // Formula only: index into Worksheet::formulas()
    union {
        double number;
        std::uint32_t string;  // id in StringPool
        bool boolean;
    } v{0.0};

    static constexpr std::uint8_t kArrayFormula = 1;  // the anchor of an array formula
    // A member of a shared formula: `formula` names the member (Worksheet::shareFormula), not a
    // text of its own. In the copy buffer it names the buffer's group (CopyBuffer::sharedFormulas).
    static constexpr std::uint8_t kSharedFormula = 2;
    static constexpr std::uint8_t kRecalculate = 4;   // its result may be stale: volatile or not computed here

    // The value a reader of the cell sees: the cached result for formulas.
    CellType valueType() const { return type == CellType::Formula ? cachedType : type; }
    bool hasContent() const { return type != CellType::Blank; }
};

static_assert(sizeof(Cell) == 24, "keep cells small: a million of them must stay cheap");

} // namespace sheet
