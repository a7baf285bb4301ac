/*
 * Builds an .xls file from a workbook as a BIFF8 workbook stream placed inside a compound file.
 * workbookStream validates the book first, then compiles every formula, because the results decide
 * the link table and which formula values need shared strings. It then collects shared strings and
 * styles. It writes the globals records with each BOUNDSHEET's stream offset left blank, then
 * writes each sheet substream through XlsSheetWriter, patching that offset to where the substream
 * starts. fileBytes wraps the stream, and write() saves it to disk.
 */
#include "sheet/io/xls/XlsWriter.h"

#include "sheet/io/cfb/CompoundFileWriter.h"
#include "sheet/io/cfb/Utf16.h"
#include "sheet/io/xls/BiffIds.h"
#include "sheet/io/xls/BiffRecordWriter.h"
#include "sheet/io/xls/FormulaCompiler.h"
#include "sheet/io/xls/FormulaError.h"
#include "sheet/io/xls/FormulaLinks.h"
#include "sheet/io/xls/SstWriter.h"
#include "sheet/io/xls/XlsNoteWriter.h"
#include "sheet/io/xls/XlsSheetWriter.h"
#include "sheet/io/xls/XlsStyleWriter.h"
#include "sheet/model/Address.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/Workbook.h"

#include <cstring>
#include <fstream>
#include <optional>

namespace sheet::io::xls {

namespace {

// These are the .xls grid limits. validate() rejects content beyond them, and the writing loops
// skip it.
constexpr std::uint32_t kRows = 65536;
constexpr std::uint32_t kCols = 256;
// Marks a string pool id that has no shared string table entry yet.
constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;
// The longest allowed cell text, counted in UTF-16 units.
constexpr std::size_t kMaxCellText = 32767;

void writeBof(BiffRecordWriter& w)
{
    // Sets version 0x0600 and the globals substream type; the other fields are fixed values.
    std::uint8_t* d = w.append(rec::Bof, 16);
    le::set16(d, 0x0600);
    le::set16(d + 2, rec::kBofGlobals);
    le::set16(d + 4, 0x0DBB);
    le::set16(d + 6, 0x07CC);
    le::set32(d + 8, 0);
    le::set32(d + 12, 0x06);
}

// Writes a length byte, a flag byte and the characters. Text longer than 255 units is cut at 255.
void writeShortString(std::vector<std::uint8_t>& out, const std::string& text)
{
    const BiffString s(text);
    out.push_back(std::uint8_t(std::min<std::size_t>(s.units.size(), 255)));
    out.push_back(s.wide ? 1 : 0);
    s.appendChars(out, 0, std::min<std::size_t>(s.units.size(), 255));
}

} // namespace

// Throws before anything is written, so a workbook that is rejected produces no bytes.
void XlsWriter::validate() const
{
    if (m_book.sheetCount() == 0)
        throw SheetError(ErrorKind::InvalidArgument, "a workbook needs at least one sheet");
    if (m_book.sheetCount() > 0xFFFF)
        throw SheetError(ErrorKind::LimitExceeded, "too many sheets for an .xls workbook");
    const StringPool& strings = m_book.tables().strings;
    for (std::size_t s = 0; s < m_book.sheetCount(); ++s) {
        const Worksheet& ws = m_book.sheet(s);
        const std::size_t units = utf16::unitCount(ws.name());
        // The limit counts UTF-16 units, not bytes.
        if (units == 0 || units > 31 || ws.name().find_first_of("[]:*?/\\") != std::string::npos)
            throw SheetError(ErrorKind::InvalidName, "sheet names have 1 to 31 characters and none of []:*?/\\", ws.name());
        // If looking the name up yields a different sheet, an earlier sheet has already taken the
        // name.
        if (m_book.findSheet(ws.name()) != &ws)
            throw SheetError(ErrorKind::DuplicateName, "two sheets share a name", ws.name());
        for (RowIndex r = 0; r < ws.rowCount(); ++r) {
            for (const Cell& c : ws.row(r)->cells) {
                // Empty cells outside the grid do not fail; the writing loops skip them.
                if (!c.hasContent())
                    continue;
                if (r >= kRows || c.col >= kCols)
                    throw SheetError(ErrorKind::OutsideGrid,
                                     "cell " + cellAddressText(r, c.col) + " lies outside the .xls grid of 65,536 rows and 256 columns",
                                     ws.name());
                if (c.valueType() == CellType::String) {
                    const std::string& text = strings.text(c.v.string);
                    // The byte length is tested first, so units are counted only for long texts.
                    if (text.size() > kMaxCellText && utf16::unitCount(text) > kMaxCellText)
                        throw SheetError(ErrorKind::LimitExceeded, "text longer than 32,767 characters in cell "
                                         + cellAddressText(r, c.col), ws.name());
                }
            }
        }
        for (const CellRect& m : ws.merges())
            if (m.firstRow >= kRows || m.firstCol >= kCols)
                throw SheetError(ErrorKind::OutsideGrid, "merged range outside the .xls grid", ws.name());
    }
}

std::vector<std::uint8_t> XlsWriter::workbookStream() const
{
    // Validation runs first, so no work is done for a book that cannot be saved.
    validate();
    const SharedTables& tables = m_book.tables();
    const std::size_t sheetCount = m_book.sheetCount();

    FormulaLinks links;
    for (std::size_t s = 0; s < sheetCount; ++s)
        links.sheetNames.push_back(m_book.sheet(s).name());

    // Formulas first: they decide the link table, and the ones that cannot be compiled are
    // written as values, whose texts then belong in the shared string table.
    std::vector<std::vector<std::optional<CompiledFormula>>> compiled(sheetCount);
    for (std::size_t s = 0; s < sheetCount; ++s) {
        const Worksheet& ws = m_book.sheet(s);
        compiled[s].resize(ws.formulas().size());
        // Rows past 65,536 and cells past column 256 are never compiled, and their slots stay
        // nullopt.
        const RowIndex rows = std::min<RowIndex>(ws.rowCount(), kRows);
        for (RowIndex r = 0; r < rows; ++r)
            for (const Cell& c : ws.row(r)->cells) {
                // A formula index beyond the sheet's formula list is skipped, and its slot stays
                // empty.
                if (c.type != CellType::Formula || c.col >= kCols || c.formula >= compiled[s].size())
                    continue;
                try {
                    // Compiling adds the sheets, books and names that a formula refers to into
                    // links.
                    compiled[s][c.formula] = compileFormula(ws.formulaOf(c), links, c.flags & Cell::kArrayFormula);
                } catch (const FormulaUnsupported&) {
                    // An unsupported formula keeps nullopt and is written as its cached value. Any
                    // other exception passes on to the caller.
                    compiled[s][c.formula].reset();
                }
            }
    }
    if (!links.names.empty())
        links.selfXti(-2, -2);  // NAME records want the own workbook's SUPBOOK

    // Maps a string pool id to its shared string table index; it holds kNoIndex until the string's
    // first use.
    std::vector<std::uint32_t> sstIndex(tables.strings.size(), kNoIndex);
    std::vector<const std::string*> sstStrings;
    std::uint32_t sstUses = 0;
    XlsStyleWriter styles(tables.styles);
    // Styles of cells, rows and columns inside the grid are registered here, before prepare().
    for (std::size_t s = 0; s < sheetCount; ++s) {
        const Worksheet& ws = m_book.sheet(s);
        const RowIndex rows = std::min<RowIndex>(ws.rowCount(), kRows);
        for (RowIndex r = 0; r < rows; ++r) {
            const RowData& row = *ws.row(r);
            if (row.hasStyle)
                styles.use(row.style);
            for (const Cell& c : row.cells) {
                // The break skips the rest of the row once a cell reaches column 256.
                if (c.col >= kCols)
                    break;
                styles.use(c.style);
                // Only plain string cells and formulas written as values put their text in the
                // shared table.
                const bool asValue = c.type == CellType::String
                                     || (c.type == CellType::Formula && !compiled[s][c.formula]);
                // Each use is counted, but each pool string gets one entry, in order of first use.
                // For example, the same text in three cells gives one entry and three uses.
                if (asValue && c.valueType() == CellType::String) {
                    ++sstUses;
                    if (sstIndex[c.v.string] == kNoIndex) {
                        sstIndex[c.v.string] = std::uint32_t(sstStrings.size());
                        sstStrings.push_back(&tables.strings.text(c.v.string));
                    }
                }
            }
        }
        for (const auto& [col, info] : ws.columns())
            if (col < kCols && info.hasStyle)
                styles.use(info.style);
    }
    // This must come after all use() calls and before any xfOf call or record writing.
    styles.prepare();

    // The active sheet must be visible; so must at least one sheet.
    std::size_t active = std::min(m_book.activeSheet, sheetCount - 1);
    // The index is clamped first, so activeSheet 7 in a three-sheet book becomes 2. A hidden
    // active sheet is then replaced by the first visible one; if none is visible, the clamped
    // index stays.
    if (m_book.sheet(active).visibility != SheetVisibility::Visible)
        for (std::size_t s = 0; s < sheetCount; ++s)
            if (m_book.sheet(s).visibility == SheetVisibility::Visible) {
                active = s;
                break;
            }

    BiffRecordWriter w;
    writeBof(w);
    w.record16(rec::InterfaceHdr, 1200);
    w.record16(rec::Mms, 0);
    w.append(rec::InterfaceEnd, 0);
    {
        std::vector<std::uint8_t> access(112, 0x20);
        access[0] = access[1] = access[2] = 0;  // an empty user name, then spaces
        w.record(rec::WriteAccess, access);
    }
    w.record16(rec::CodePage, 1200);
    w.record16(rec::Dsf, 0);
    // The record takes two bytes per sheet, so 4000 sheets make 8000 bytes. Larger books omit it.
    if (sheetCount <= 4000) {
        std::vector<std::uint8_t> tabs;
        for (std::size_t s = 0; s < sheetCount; ++s)
            le::put16(tabs, std::uint16_t(s + 1));
        w.record(rec::TabId, tabs);
    }
    w.record16(rec::FnGroupCount, 14);
    w.record16(rec::WindowProtect, 0);
    w.record16(rec::Protect, 0);
    w.record16(rec::Password, 0);
    w.record16(rec::Prot4Rev, 0);
    w.record16(rec::Prot4RevPass, 0);
    {
        // Only the active tab field depends on the book; the other values are fixed.
        std::uint8_t* d = w.append(rec::Window1, 18);
        le::set16(d, 0x01E0);
        le::set16(d + 2, 0x005A);
        le::set16(d + 4, 0x3FCF);
        le::set16(d + 6, 0x2A4E);
        le::set16(d + 8, 0x0038);
        le::set16(d + 10, std::uint16_t(active));
        le::set16(d + 12, 0);
        le::set16(d + 14, 1);
        le::set16(d + 16, 0x0258);
    }
    w.record16(rec::Backup, 0);
    w.record16(rec::HideObj, 0);
    w.record16(rec::Date1904, 0);
    w.record16(rec::Precision, 1);
    w.record16(rec::RefreshAll, 0);
    w.record16(rec::BookBool, 0);
    // The style records go in this order, and all of them need prepare() to have run.
    styles.writeFonts(w);
    styles.writeFormats(w);
    styles.writeXfs(w);
    styles.writeStyles(w);
    styles.writePalette(w);
    w.record16(rec::UsesElfs, 0);

    // Holds the stream position of each BOUNDSHEET's 4-byte offset field.
    std::vector<std::size_t> sheetOffsetAt(sheetCount);
    for (std::size_t s = 0; s < sheetCount; ++s) {
        const Worksheet& ws = m_book.sheet(s);
        std::vector<std::uint8_t> d(6, 0);
        const bool shownAnyway = s == active;
        // The active sheet is always written as visible. Other sheets are written as hidden (1),
        // very hidden (2) or visible (0).
        d[4] = shownAnyway ? 0 : ws.visibility == SheetVisibility::Hidden ? 1 : ws.visibility == SheetVisibility::VeryHidden ? 2 : 0;
        d[5] = 0;
        writeShortString(d, ws.name());
        // The offset field is the first data field, 4 bytes past the record header. It stays 0
        // until the sheet's substream is written.
        sheetOffsetAt[s] = w.position() + 4;
        w.record(rec::BoundSheet, d);
    }
    {
        std::uint8_t* d = w.append(rec::Country, 4);
        le::set16(d, 1);
        le::set16(d + 2, 86);
    }

    // SUPBOOK, EXTERNNAME and EXTERNSHEET are written only when compiling added books to links.
    if (!links.books.empty()) {
        for (const auto& book : links.books) {
            std::uint8_t* d = w.append(rec::SupBook, 4);
            if (book.kind == FormulaLinks::BookKind::Self) {
                le::set16(d, std::uint16_t(sheetCount));
                le::set16(d + 2, 0x0401);
            } else {
                le::set16(d, 1);
                le::set16(d + 2, 0x3A01);
            }
            for (const std::string& name : book.externNames) {
                std::vector<std::uint8_t> e(6, 0);
                writeShortString(e, name);
                e.insert(e.end(), {0x02, 0x00, 0x1C, 0x17});  // formula: #REF!
                w.record(rec::ExternName, e);
            }
        }
        // EXTERNSHEET entries are never cut between records.
        const std::size_t perRecord = (rec::kMaxRecordData - 2) / 6;
        // Each entry takes six bytes, and 2 bytes are left for the count that only the first
        // record carries. The i == 0 test writes one EXTERNSHEET even for an empty list, and later
        // records are CONTINUE records.
        for (std::size_t i = 0; i < links.xti.size() || i == 0; i += perRecord) {
            const std::size_t count = std::min(perRecord, links.xti.size() - i);
            std::vector<std::uint8_t> d;
            if (i == 0)
                le::put16(d, std::uint16_t(links.xti.size()));
            for (std::size_t k = 0; k < count; ++k) {
                const auto& x = links.xti[i + k];
                le::put16(d, x.book);
                // Sheet indexes are signed 16-bit values, so -2 is stored as 0xFFFE.
                le::put16(d, std::uint16_t(std::int16_t(x.firstSheet)));
                le::put16(d, std::uint16_t(std::int16_t(x.lastSheet)));
            }
            w.record(i == 0 ? rec::ExternSheet : rec::Continue, d);
        }
    }
    // There is one NAME record per name the formulas use, with no formula of its own. Names longer
    // than 255 units are cut.
    for (const auto& name : links.names) {
        const BiffString text(name.text);
        std::vector<std::uint8_t> d;
        le::put16(d, 0x000B);  // hidden, function, macro: how newer functions are named
        d.push_back(0);
        d.push_back(std::uint8_t(std::min<std::size_t>(text.units.size(), 255)));
        le::put16(d, 0);       // no formula
        le::put16(d, 0);
        le::put16(d, 0);       // global
        d.insert(d.end(), 4, 0);
        d.push_back(text.wide ? 1 : 0);
        text.appendChars(d, 0, std::min<std::size_t>(text.units.size(), 255));
        w.record(rec::Name, d);
    }

    const XlsNotePlan notes(m_book);
    // The drawing group is written only when the note plan yields data for it.
    if (const auto group = notes.drawingGroup(); !group.empty())
        w.record(rec::MsoDrawingGroup, group);
    // The string list is complete here; sstUses is the total number of cells that use the table.
    SstWriter::write(w, sstStrings, sstUses);
    // EOF closes the globals, and the sheet substreams follow directly.
    w.append(rec::Eof, 0);

    for (std::size_t s = 0; s < sheetCount; ++s) {
        // Points this sheet's BOUNDSHEET entry at the position where its BOF is about to be
        // written.
        w.patch32(sheetOffsetAt[s], std::uint32_t(w.position()));
        // Inputs holds references, so styles, sstIndex, compiled and notes must outlive the
        // writer; they all live through this loop.
        const XlsSheetWriter::Inputs in{styles, sstIndex, compiled[s], s == active, &notes.sheet(s)};
        XlsSheetWriter(m_book.sheet(s), in).write(w);
    }
    // BOUNDSHEET offsets are 32-bit, so an oversized stream is rejected. The check runs only after
    // every sheet has been written.
    if (w.position() > 0xFFFFFFFFull - 4096)
        throw SheetError(ErrorKind::LimitExceeded, "workbook too large for an .xls file");
    return std::move(w.bytes());
}

std::vector<std::uint8_t> XlsWriter::fileBytes() const
{
    cfb::CompoundFileWriter file;
    // The BIFF stream becomes the compound file's one stream, named Workbook.
    file.addStream("Workbook", workbookStream());
    return file.build();
}

void XlsWriter::write(const std::filesystem::path& path) const
{
    // The whole file is built before the output is opened, so a failed build leaves any existing
    // file untouched.
    const auto bytes = fileBytes();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw SheetError(ErrorKind::Io, "cannot create the file", path.string());
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so write errors show up in the state checked after it.
    out.close();
    if (!out)
        throw SheetError(ErrorKind::Io, "cannot write the file", path.string());
}

} // namespace sheet::io::xls
