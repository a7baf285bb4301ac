// A1 formula text: the lexer, reference shifting and renaming, and the .xls token compiler
// (parser and emitter) with a decompile of whatever it produced.
#include "sheet/formula/FormulaLexer.h"
#include "sheet/formula/FormulaShift.h"
#include "sheet/io/xls/FormulaCompiler.h"
#include "sheet/io/xls/FormulaDecompiler.h"
#include "sheet/io/xls/FormulaError.h"
#include "sheet/io/xls/FormulaLinks.h"
#include "sheet/model/SheetError.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace sheet::io::xls;
    // The fuzz bytes are viewed as text without copying, so the text may hold NUL bytes or invalid
    // UTF-8.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sheet::formula::tokenize(text);
    // A SheetError from any of these four calls is accepted, and the compiler step below still
    // runs on the same text.
    try {
        sheet::formula::shiftFormula(text, 3, -2, sheet::kXlsxGrid);
        sheet::formula::shiftFormula(text, -70000, 20000, sheet::kXlsGrid);
        sheet::formula::renameSheetInFormula(text, "Sheet1", "My 'data'");
        const sheet::RowIndex deleted[] = {0, 4, 5};
        sheet::formula::deleteRowsInFormula(text, deleted, "Sheet1", true);
    } catch (const sheet::SheetError&) {
    }
    FormulaLinks links;
    links.sheetNames = {"Sheet1", "My Sheet", "Data"};
    try {
        // The third argument is true only when the text starts with '{', so the input reaches both
        // settings.
        const CompiledFormula c = compileFormula(text, links, size > 0 && data[0] == '{');
        decompileFormula(c.tokens, c.extra, 10, 3, links);
    } catch (const FormulaUnsupported&) {
    }
    return 0;
}
