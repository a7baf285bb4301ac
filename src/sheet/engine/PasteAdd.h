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
        Error,        // the destination becomes the error constant `error`
    };
    Kind kind = Kind::Keep;
    double number = 0.0;                // Number only
    ErrorCode error = ErrorCode::Null;  // Error only
};

// Paste special, operation Add: the source value added onto the destination. Blanks count as
// zero, text that reads as a number is taken as that number, other text and booleans are left
// alone (and only land on a blank destination). Errors propagate: an error source makes a numeric
// destination that error, and an error already there stays. A sum outside the double range is
// #NUM!, never an infinity.
//
// A destination formula takes part by the value it shows and, once added to, holds the new value:
// rewriting it as "(F)+a" would count a total row twice once F recalculates over the summed cells.
AddResult addOnto(const AddOperand& source, const AddOperand& destination);

// Text that reads as a number in the C locale ("  12.5 ", "-3E2"); nullopt for anything else.
std::optional<double> numberFromText(std::string_view text);

} // namespace sheet
