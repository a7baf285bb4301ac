#pragma once

#include "sheet/model/Cell.h"

#include <optional>
#include <string_view>

namespace sheet {

// One cell as the Add operation sees it: its value (a formula's cached result) and whether it
// holds a formula.
struct AddOperand {
    CellType type = CellType::Blank;   // Blank, Number, String, Boolean or Error
    double number = 0.0;
    std::string_view text;             // String only
    bool boolean = false;
    ErrorCode error = ErrorCode::Null;  // Error only
    bool isFormula = false;
};

// What becomes of the destination cell when a source cell is added onto it.
struct AddResult {
    enum class Kind {
        Keep,         // the destination stays as it was
        TakeSource,   // the source value lands on a blank destination
        Number,       // the destination becomes the constant `number`
        FormulaPlus,  // the destination formula F becomes "(F)+source"; its cached result changes
    };
    Kind kind = Kind::Keep;
    double number = 0.0;   // Number: the new value; FormulaPlus: the new cached number
    // FormulaPlus: the new cached result is an error instead of `number`.
    std::optional<ErrorCode> cachedError;
};

// Paste special, operation Add: the source value added onto the destination. Blanks count as
// zero, text that reads as a number is taken as that number, other text, booleans and errors
// are left alone (and only land on a blank destination).
AddResult addOnto(const AddOperand& source, const AddOperand& destination);

// Text that reads as a number in the C locale ("  12.5 ", "-3E2"); nullopt for anything else.
std::optional<double> numberFromText(std::string_view text);

} // namespace sheet
