#pragma once

#include "sheet/io/xls/BiffRecordReader.h"
#include "sheet/model/Grid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sheet::io::xls {

class FormulaLinks;

// Which BIFF version wrote the tokens: BIFF5/7 (Excel 5/95) packs references tighter, names
// sheets directly in 3-D references and keeps 8-bit strings in the workbook's code page.
struct TokenDialect {
    bool biff5 = false;
    std::uint16_t codePage = 1252;
};

// Formula text with the references that depend on the formula's cell left open: the tokens of
// a shared formula are read once and the text of each cell is filled in from this.
class FormulaTemplate {
public:
    struct Piece {
        std::string text;            // literal text when `relative` is false
        bool relative = false;       // RefN / AreaN: resolved against the cell
        bool area = false;
        std::uint32_t r1 = 0, r2 = 0, c1 = 0, c2 = 0;  // raw offsets (relative) as stored
        bool r1Rel = false, r2Rel = false, c1Rel = false, c2Rel = false;
        bool biff5 = false;
    };

    std::string render(RowIndex row, ColIndex col) const;
    bool dependsOnCell() const { return m_dependsOnCell; }
    std::vector<Piece>& pieces() { return m_pieces; }
    void setDependsOnCell() { m_dependsOnCell = true; }

private:
    std::vector<Piece> m_pieces;
    bool m_dependsOnCell = false;
};

// Reads BIFF formula tokens (RPN) once. `rgce` holds the tokens, `extra` the data that follows
// them in the record (array constants, ...). Time and memory are linear in the tokens.
// Throws FormulaUnsupported for what the text cannot carry (tables, external workbooks,
// malformed tokens, more tokens than the format allows); the caller keeps the cached value then.
FormulaTemplate decompileTemplate(ByteSpan rgce, ByteSpan extra, const FormulaLinks& links, TokenDialect dialect = {});

// The A1 text without "=" of tokens at the cell (row, col): relative tokens of shared formulas
// (RefN, AreaN) are resolved against that cell.
std::string decompileFormula(ByteSpan rgce, ByteSpan extra, RowIndex row, ColIndex col, const FormulaLinks& links,
                             TokenDialect dialect = {});

} // namespace sheet::io::xls
