#include "sheet/io/xls/XlsNoteWriter.h"

#include "sheet/io/cfb/Utf16.h"
#include "sheet/io/xls/BiffIds.h"
#include "sheet/io/xls/BiffRecordWriter.h"
#include "sheet/model/Worksheet.h"

#include <algorithm>

namespace sheet::io::xls {

namespace {

constexpr std::uint32_t kShapesPerCluster = 1024;
constexpr std::size_t kMaxNotesPerSheet = 65534;   // object ids are 16-bit
constexpr std::size_t kMaxNoteUnits = 32767;       // what a cell's text may hold
constexpr std::uint16_t kTextBoxShape = 202;
constexpr std::uint16_t kNoteObject = 0x19;

// Drawing records: version and instance, type, length; containers have version 0xF.
void header(std::vector<std::uint8_t>& d, std::uint16_t version, std::uint16_t instance, std::uint16_t type, std::uint32_t length)
{
    le::put16(d, std::uint16_t(version | (instance << 4)));
    le::put16(d, type);
    le::put32(d, length);
}

// Sizes of the drawing records of one sheet. The text box record of each note goes in a
// drawing record of its own, after the note's OBJ, but counts inside the note's shape.
constexpr std::uint32_t kShapeBody = 16 + 56 + 26 + 8 + 8;  // FSP, FOPT, anchor, client data, text box
constexpr std::uint32_t kGroupShape = 8 + 24 + 16;          // container, FSPGR, FSP

void putShapeStart(std::vector<std::uint8_t>& d, std::uint32_t shapeId, const Comment& note)
{
    header(d, 0xF, 0, 0xF004, kShapeBody);
    header(d, 2, kTextBoxShape, 0xF00A, 8);
    le::put32(d, shapeId);
    le::put32(d, 0x0A00);  // has an anchor and a shape type
    // Text box properties: text id, text flow, anchoring, text flags, fill, line and (hidden
    // until the pointer rests on the cell) visibility.
    header(d, 3, 8, 0xF00B, 48);
    const std::uint32_t props[8][2] = {
        {0x0080, 0x00C600A0}, {0x0085, 1}, {0x008B, 2}, {0x00BF, 0x00100010},
        {0x0181, 0x08000050}, {0x01BF, 0x00010001}, {0x01C0, 0}, {0x03BF, 0x00080008},
    };
    for (const auto& p : props) {
        le::put16(d, std::uint16_t(p[0]));
        le::put32(d, p[1]);
    }
    // The box's place: right of the cell, from the row above it, two columns wide, four rows high.
    const std::uint16_t left = std::uint16_t(note.col + 3 < kXlsGrid.cols ? note.col + 1 : note.col - 3);
    const std::uint16_t top = std::uint16_t(note.row > 0 ? note.row - 1 : 0);
    const std::uint16_t bottom = std::uint16_t(std::min<std::uint32_t>(top + 4, kXlsGrid.rows - 1));
    header(d, 0, 0, 0xF010, 18);
    for (std::uint16_t v : {std::uint16_t(0), left, std::uint16_t(0x200), top, std::uint16_t(0x80), std::uint16_t(left + 2),
                            std::uint16_t(0x200), bottom, std::uint16_t(0x80)})
        le::put16(d, v);
    header(d, 0, 0, 0xF011, 0);
}

void putObject(BiffRecordWriter& w, std::uint16_t id)
{
    std::vector<std::uint8_t> d;
    le::put16(d, 0x15);  // common object data
    le::put16(d, 18);
    le::put16(d, kNoteObject);
    le::put16(d, id);
    le::put16(d, 0x4011);  // locked, printed, automatic fill
    d.insert(d.end(), 12, 0);
    le::put16(d, 0x0D);  // note data
    le::put16(d, 22);
    d.insert(d.end(), 22, 0);
    le::put32(d, 0);  // end
    w.record(rec::Obj, d);
}

void putTextBox(BiffRecordWriter& w, const BiffString& text)
{
    std::vector<std::uint8_t> d;
    le::put16(d, 0x0212);  // left, top aligned; locked
    le::put16(d, 0);
    d.insert(d.end(), 6, 0);
    le::put16(d, std::uint16_t(text.units.size()));
    le::put16(d, text.units.empty() ? 0 : 16);
    le::put16(d, 0);
    le::put16(d, 0);
    w.record(rec::Txo, d);
    if (text.units.empty())
        return;
    // The characters, in CONTINUE records that each start with the flags byte.
    for (std::size_t done = 0; done < text.units.size();) {
        const std::size_t take = std::min((rec::kMaxRecordData - 1) / text.charBytes(), text.units.size() - done);
        d.assign(1, text.wide ? 1 : 0);
        text.appendChars(d, done, take);
        w.record(rec::Continue, d);
        done += take;
    }
    // Formatting runs: the whole text in the first font.
    d.assign(16, 0);
    le::set16(d.data() + 8, std::uint16_t(text.units.size()));
    w.record(rec::Continue, d);
}

} // namespace

XlsNotePlan::XlsNotePlan(const Workbook& book) : m_sheets(book.sheetCount())
{
    for (std::size_t s = 0; s < book.sheetCount(); ++s) {
        Sheet& plan = m_sheets[s];
        for (const Comment& c : book.sheet(s).comments()) {
            if (plan.notes.size() >= kMaxNotesPerSheet)
                break;
            if (c.row < kXlsGrid.rows && c.col < kXlsGrid.cols && utf16::unitCount(c.text) <= kMaxNoteUnits)
                plan.notes.push_back(&c);
        }
        if (plan.notes.empty())
            continue;
        plan.drawing = ++m_drawingCount;
        plan.firstShape = std::uint32_t(m_clusters.size() + 1) * kShapesPerCluster;
        std::uint32_t shapes = std::uint32_t(plan.notes.size()) + 1;
        m_shapeCount += shapes;
        while (shapes > 0) {
            const std::uint32_t take = std::min(shapes, kShapesPerCluster);
            m_clusters.push_back({plan.drawing, take});
            shapes -= take;
        }
    }
}

std::vector<std::uint8_t> XlsNotePlan::drawingGroup() const
{
    std::vector<std::uint8_t> d;
    if (m_clusters.empty())
        return d;
    const std::uint32_t dgg = 16 + 8 * std::uint32_t(m_clusters.size());
    header(d, 0xF, 0, 0xF000, (8 + dgg) + (8 + 18) + (8 + 16));
    header(d, 0, 0, 0xF006, dgg);
    const Cluster& last = m_clusters.back();
    le::put32(d, std::uint32_t(m_clusters.size()) * kShapesPerCluster + last.shapes);  // next free shape id
    le::put32(d, std::uint32_t(m_clusters.size()) + 1);
    le::put32(d, m_shapeCount);
    le::put32(d, m_drawingCount);
    for (const Cluster& c : m_clusters) {
        le::put32(d, c.drawing);
        le::put32(d, c.shapes);
    }
    // Default shape properties and the colours of the split menu, as other writers store them.
    header(d, 3, 3, 0xF00B, 18);
    for (const auto& p : {std::pair<std::uint16_t, std::uint32_t>{0x00BF, 0x00080008}, {0x0181, 0x08000041}, {0x01C0, 0x08000040}}) {
        le::put16(d, p.first);
        le::put32(d, p.second);
    }
    header(d, 0, 4, 0xF11E, 16);
    for (std::uint32_t v : {0x0800000Du, 0x0800000Cu, 0x08000017u, 0x100000F7u})
        le::put32(d, v);
    return d;
}

void writeNotes(BiffRecordWriter& w, const XlsNotePlan::Sheet& plan)
{
    if (plan.notes.empty())
        return;
    const auto count = std::uint32_t(plan.notes.size());
    const std::uint32_t group = 8 + kGroupShape + count * (8 + kShapeBody);
    for (std::uint32_t i = 0; i < count; ++i) {
        const Comment& note = *plan.notes[i];
        std::vector<std::uint8_t> d;
        if (i == 0) {
            header(d, 0xF, 0, 0xF002, 16 + group);
            header(d, 0, plan.drawing, 0xF008, 8);
            le::put32(d, count + 1);
            le::put32(d, plan.firstShape + count);  // the last shape id used
            header(d, 0xF, 0, 0xF003, group - 8);
            header(d, 0xF, 0, 0xF004, kGroupShape - 8);
            header(d, 1, 0, 0xF009, 16);
            d.insert(d.end(), 16, 0);
            header(d, 2, 0, 0xF00A, 8);
            le::put32(d, plan.firstShape);
            le::put32(d, 0x0005);  // group, patriarch
        }
        putShapeStart(d, plan.firstShape + 1 + i, note);
        w.record(rec::MsoDrawing, d);
        putObject(w, std::uint16_t(i + 1));
        d.clear();
        header(d, 0, 0, 0xF00D, 0);
        w.record(rec::MsoDrawing, d);
        putTextBox(w, BiffString(note.text));
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const Comment& note = *plan.notes[i];
        std::vector<std::uint8_t> d;
        le::put16(d, std::uint16_t(note.row));
        le::put16(d, std::uint16_t(note.col));
        le::put16(d, 0);  // shown when the pointer rests on the cell
        le::put16(d, std::uint16_t(i + 1));
        const BiffString author(note.author);
        // The spreadsheet application takes author names of at most 54 characters here.
        const std::size_t units = std::min<std::size_t>(author.units.size(), 54);
        le::put16(d, std::uint16_t(units));
        d.push_back(author.wide ? 1 : 0);
        author.appendChars(d, 0, units);
        d.push_back(0);
        w.record(rec::Note, d);
    }
}

} // namespace sheet::io::xls
