#pragma once

#include <string_view>

namespace sheet::formula {

// What a formula reaches beyond the cells of its own sheet. A formula that reaches anything of
// the kind cannot be pasted into another workbook as a formula: the sheet, workbook or name it
// needs is not there, so it is pasted as its cached value instead.
struct FormulaScope {
    bool otherSheet = false;     // a sheet-qualified reference (Sheet2!A1, even its own sheet's name)
    bool otherWorkbook = false;  // an external reference or name ([1]Sheet1!A1, [1]!Name)
    bool definedName = false;    // a defined name or a table reference
    bool indirect = false;       // INDIRECT: reaches cells that only its text names
    bool unreadable = false;     // text the lexer could not make sense of

    bool staysOnItsSheet() const
    {
        return !otherSheet && !otherWorkbook && !definedName && !indirect && !unreadable;
    }
};

FormulaScope formulaScope(std::string_view a1);

} // namespace sheet::formula
