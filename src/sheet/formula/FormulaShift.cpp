#include "sheet/formula/FormulaShift.h"

// Placeholder: references are not moved yet.
namespace sheet::formula {

std::string shiftFormula(std::string_view a1, long, long, GridLimits)
{
    return std::string(a1);
}

} // namespace sheet::formula
