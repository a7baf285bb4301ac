#pragma once

#include "sheet/model/Workbook.h"

#include <cstdint>
#include <vector>

namespace sheet::io::xls {

class BiffRecordWriter;

// Notes in an .xls file are drawings: the workbook keeps one drawing group that counts every
// sheet's shapes, each sheet with notes one drawing holding a text box shape per note (with its
// OBJ and TXO records), and NOTE records put the boxes on their cells. Shape ids are handed out
// here, before the globals are written, in blocks of 1024 per sheet.
class XlsNotePlan {
public:
    explicit XlsNotePlan(const Workbook& book);

    struct Sheet {
        std::uint32_t drawing = 0;     // 1-based drawing id; 0: the sheet has no notes
        std::uint32_t firstShape = 0;  // the group shape's id; the notes follow it
        std::vector<const Comment*> notes;
    };
    const Sheet& sheet(std::size_t index) const { return m_sheets[index]; }

    // MSODRAWINGGROUP data; empty when no sheet has notes.
    std::vector<std::uint8_t> drawingGroup() const;

private:
    std::vector<Sheet> m_sheets;
    struct Cluster {
        std::uint32_t drawing, shapes;
    };
    std::vector<Cluster> m_clusters;  // block n + 1 holds shape ids (n + 1) * 1024 and on
    std::uint32_t m_shapeCount = 0;
    std::uint32_t m_drawingCount = 0;
};

// The sheet's drawing, OBJ, TXO and NOTE records: after the cells, before WINDOW2.
void writeNotes(BiffRecordWriter& w, const XlsNotePlan::Sheet& plan);

} // namespace sheet::io::xls
