#pragma once

#include "sheet/io/xls/FormulaCompiler.h"
#include "sheet/io/xls/XlsNoteWriter.h"
#include "sheet/model/Cell.h"

#include <cstdint>
#include <optional>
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
    void writeFormula(BiffRecordWriter& w, std::uint32_t row, const Cell& cell, std::uint16_t xf);
    void writeValue(BiffRecordWriter& w, std::uint32_t row, const Cell& cell, std::uint16_t xf);
    void writeWindow2(BiffRecordWriter& w);
    void writeMerges(BiffRecordWriter& w);
    void writeHyperlinks(BiffRecordWriter& w);

    const Worksheet& m_sheet;
    const Inputs& m_in;
};

} // namespace sheet::io::xls
