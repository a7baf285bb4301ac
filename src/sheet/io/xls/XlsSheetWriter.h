#pragma once

#include "sheet/io/xls/FormulaCompiler.h"
#include "sheet/io/xls/XlsNoteWriter.h"
#include "sheet/model/Cell.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace sheet {
class Worksheet;
}

namespace sheet::io::xls {

class BiffRecordWriter;
class XlsStyleWriter;

// Writes one worksheet substream: BOF, INDEX, sheet settings, column widths, DIMENSIONS, row
// blocks of up to 32 rows (ROW records, cells, DBCELL), WINDOW2, merged ranges and EOF.
// Everything it gets is prepared by the workbook writer: XF indexes, shared string indexes and
// the compiled formulas (nullopt where a formula is written as its cached value).
class XlsSheetWriter {
public:
    struct Inputs {
        const XlsStyleWriter& styles;
        const std::vector<std::uint32_t>& sstIndex;                     // by string pool id
        const std::vector<std::optional<CompiledFormula>>& formulas;  // by formula index
        bool active = false;
        const XlsNotePlan::Sheet* notes = nullptr;
    };

    XlsSheetWriter(const Worksheet& sheet, const Inputs& in) : m_sheet(sheet), m_in(in) {}
    void write(BiffRecordWriter& w);

private:
    void writeColumns(BiffRecordWriter& w);
    void writeRowRecord(BiffRecordWriter& w, std::uint32_t row);
    void writeCells(BiffRecordWriter& w, std::uint32_t row);
    // `anchor`: the cell is a member of the array formula anchored there (a tExp to it).
    void writeFormula(BiffRecordWriter& w, std::uint32_t row, const Cell& cell, std::uint16_t xf,
                      const CellRect* anchor = nullptr);
    void findArrayMembers();
    bool isArrayMember(std::uint32_t row, ColIndex col) const
    {
        return !m_arrayMembers.empty() && m_arrayMembers.count(std::uint64_t(row) << 8 | col);
    }
    void writeValue(BiffRecordWriter& w, std::uint32_t row, const Cell& cell, std::uint16_t xf);
    void writeWindow2(BiffRecordWriter& w);
    void writeMerges(BiffRecordWriter& w);
    void writeHyperlinks(BiffRecordWriter& w);

    const Worksheet& m_sheet;
    const Inputs& m_in;
    // Array blocks written whole (their anchor's formula compiled, inside the grid), by the
    // (row << 8 | column) of each member cell stored.
    std::unordered_map<std::uint64_t, const CellRect*> m_arrayMembers;
};

} // namespace sheet::io::xls
