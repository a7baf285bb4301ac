#include "sheet/io/xls/XlsReader.h"

#include "sheet/io/cfb/CompoundFileReader.h"
#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/io/crypto/OfficeCrypto.h"
#include "sheet/io/xls/BiffIds.h"
#include "sheet/io/xls/BiffRecordReader.h"
#include "sheet/io/xls/FormulaDecompiler.h"
#include "sheet/io/xls/FormulaError.h"
#include "sheet/io/xls/XlsSheetReader.h"
#include "sheet/model/SheetError.h"

#include <algorithm>
#include <map>

namespace sheet::io::xls {

namespace {

// Takes the place of a FILEPASS record once the stream is decrypted; no record has this id.
constexpr std::uint16_t kRemovedRecord = 0xFFFF;

// Names that built-in NAME records carry as a one-character code.
const char* builtinName(std::uint8_t code)
{
    // Fourteen names for codes 0-13; any other code gives "_BuiltIn".
    static const char* const kNames[] = {
        "Consolidate_Area", "Auto_Open", "Auto_Close", "Extract", "Database", "Criteria", "Print_Area",
        "Print_Titles", "Recorder", "Data_Form", "Auto_Activate", "Auto_Deactivate", "Sheet_Title", "_FilterDatabase",
    };
    return code < std::size(kNames) ? kNames[code] : "_BuiltIn";
}

// Reads the BOF of the globals; true for Excel 5/95 (BIFF5/7), false for BIFF8. The version in
// the BOF decides, not the stream's name: some programs write BIFF8 into a "Book" stream.
bool checkGlobalsBof(BiffRecordReader& r)
{
    if (!r.next())
        throw SheetError(ErrorKind::Damaged, "empty Workbook stream");
    const std::uint16_t id = r.id();
    // BOF ids other than rec::Bof, which the message attributes to BIFF2-4, are reported as
    // Unsupported rather than Damaged.
    if (id == 0x0009 || id == 0x0209 || id == 0x0409)
        throw SheetError(ErrorKind::Unsupported, "Excel 2-4 workbook (BIFF2-4)");
    if (id != rec::Bof)
        throw SheetError(ErrorKind::Damaged, "Workbook stream does not start with BOF");
    // Guards the two 16-bit reads of version and substream type.
    r.need(4);
    const std::uint16_t version = le::get16(r.data());
    const std::uint16_t type = le::get16(r.data() + 2);
    if (version != 0x0600 && version != 0x0500)
        throw SheetError(ErrorKind::Unsupported, "unknown BIFF version in the workbook's BOF record");
    if (type != rec::kBofGlobals)
        throw SheetError(ErrorKind::Unsupported, "Workbook stream without workbook globals");
    // BOF version 0x0500 covers both BIFF5 and BIFF7.
    return version == 0x0500;
}

// Sheets are kept in BOUNDSHEET order. That position is what WINDOW1's active tab and a NAME's
// sheet number refer to. type 0 is a worksheet; offset is where the sheet's BOF record starts in
// the stream.
struct Globals {
    struct Sheet {
        std::string name;
        std::uint32_t offset = 0;
        std::uint8_t visibility = 0;
        std::uint8_t type = 0;
    };
    std::vector<Sheet> sheets;
    std::uint16_t activeTab = 0;
    bool biff5 = false;
};

// A NAME record: formulas refer to names by their position. Excel 5/95 names are 8-bit text
// without a flags byte.
void readName(BiffRecordReader& r, XlsBookContext& book, bool biff5)
{
    // The record is read with its CONTINUE records joined. The bytes skipped here and below are
    // not used.
    RecordCursor c(r.withContinues());
    const std::uint16_t flags = c.u16();
    c.u8();
    const std::size_t length = c.u8();
    const std::size_t tokens = c.u16();
    c.skip(2);
    // The sheet number is 1-based, with 0 for a workbook-wide name; read subtracts 1 to find the
    // sheet.
    const std::uint16_t sheet = c.u16();
    c.skip(4);
    FormulaLinks::Name n;
    n.isFunction = flags & 0x0002;
    // In BIFF8 a byte precedes the characters; its bit 0 set means 2-byte characters.
    const std::string text = biff5 ? c.narrow(length, book.codePage) : c.chars(length, c.u8() & 0x01);
    // Built-in names carry a one-character code.
    n.text = (flags & 0x0020) ? builtinName(text.empty() ? 0xFF : std::uint8_t(text[0])) : text;
    // Functions, macros and built-in names give nothing a formula can compute.
    if (!(flags & 0x002E) && tokens > 0 && c.remaining() >= tokens) {
        XlsBookContext::NameTokens named{n.text, sheet, {}, {}};
        named.tokens.reserve(tokens);
        for (std::size_t i = 0; i < tokens; ++i)
            named.tokens.push_back(c.u8());
        while (!c.atEnd())
            named.extra.push_back(c.u8());
        book.nameTokens.push_back(std::move(named));
    }
    // Every NAME record is added, even one without tokens. Dropping one would shift the position
    // of every later name.
    book.links.names.push_back(std::move(n));
}

// The globals records of Excel 5/95 that differ from BIFF8: 8-bit names, no string table and
// no SUPBOOK (3-D references in its formulas name their sheets directly).
void readBiff5Global(BiffRecordReader& r, XlsBookContext& book)
{
    // The style readers get the BIFF5 flag and whatever book.codePage holds when the record
    // arrives.
    switch (r.id()) {
    case rec::Date1904: book.date1904 = r.size() >= 2 && le::get16(r.data()) == 1; break;
    case rec::Font: book.styles.addFont(r, true, book.codePage); break;
    case rec::Format: book.styles.addFormat(r, true, book.codePage); break;
    case rec::Xf: book.styles.addXf(r, true); break;
    case rec::Palette: book.styles.setPalette(r); break;
    case rec::Name: readName(r, book, true); break;
    default: break;
    }
}

// Reads the globals substream. Without a context only the sheet list is collected.
Globals readGlobals(BiffRecordReader& r, XlsBookContext* book)
{
    Globals g;
    g.biff5 = checkGlobalsBof(r);
    // 1252 applies to sheet names until a CODEPAGE record says otherwise.
    std::uint16_t codePage = 1252;
    if (book)
        book->biff5 = g.biff5;
    for (;;) {
        if (!r.next())
            throw SheetError(ErrorKind::Damaged, "workbook globals end without EOF");
        const std::uint16_t id = r.id();
        if (id == rec::Eof)
            return g;
        // openFilePass replaces a decrypted FILEPASS id with kRemovedRecord, so only a FILEPASS
        // still in place reaches this check.
        if (id == rec::FilePass)
            throw SheetError(ErrorKind::Encrypted, "the workbook is password protected");
        // CODEPAGE is handled before the check for a context, so BIFF5 sheet names decode with it
        // in worksheetNames too.
        if (id == rec::CodePage && r.size() >= 2) {
            codePage = le::get16(r.data());
            if (book)
                book->codePage = codePage;
            continue;
        }
        if (id == rec::BoundSheet) {
            RecordCursor c(r.span());
            Globals::Sheet s;
            s.offset = c.u32();
            s.visibility = c.u8() & 0x03;
            s.type = c.u8();
            // In BIFF5 the name is a length byte followed by 8-bit text; in BIFF8 it is string8.
            s.name = g.biff5 ? c.narrow(c.u8(), codePage) : c.string8();
            g.sheets.push_back(std::move(s));
            if (book)
                book->links.sheetNames.push_back(g.sheets.back().name);
            continue;
        }
        if (id == rec::Window1) {
            // A WINDOW1 record shorter than 12 bytes leaves the active tab at 0.
            if (r.size() >= 12)
                g.activeTab = le::get16(r.data() + 10);
            continue;
        }
        if (!book)
            continue;
        if (g.biff5) {
            readBiff5Global(r, *book);
            continue;
        }
        switch (id) {
        case rec::Date1904:
            book->date1904 = r.size() >= 2 && le::get16(r.data()) == 1;
            break;
        case rec::Font: book->styles.addFont(r); break;
        case rec::Format: book->styles.addFormat(r); break;
        case rec::Xf: book->styles.addXf(r); break;
        case rec::Palette: book->styles.setPalette(r); break;
        case rec::SupBook: {
            r.need(4);
            const std::uint16_t marker = le::get16(r.data() + 2);
            FormulaLinks::Book b;
            // Books are appended in record order. An EXTERNSHEET entry names its book by this
            // position.
            b.kind = marker == 0x0401 ? FormulaLinks::BookKind::Self
                   : marker == 0x3A01 ? FormulaLinks::BookKind::AddIn
                                      : FormulaLinks::BookKind::External;
            book->links.books.push_back(std::move(b));
            break;
        }
        case rec::ExternName: {
            // An EXTERNNAME belongs to the latest SUPBOOK; one that arrives before any SUPBOOK is
            // dropped.
            if (book->links.books.empty())
                break;
            RecordCursor c(r.withContinues());
            c.skip(6);
            book->links.books.back().externNames.push_back(c.string8());
            break;
        }
        case rec::ExternSheet: {
            RecordCursor c(r.withContinues());
            const std::size_t count = c.u16();
            // Each entry takes 6 bytes, so a count of 3 needs 18. The check runs before the loop,
            // so an inflated count fails here rather than reading past the data.
            if (count * 6 > c.remaining())
                r.fail("EXTERNSHEET lists more entries than it holds");
            for (std::size_t i = 0; i < count; ++i) {
                FormulaLinks::Xti x;
                x.book = c.u16();
                // Sheet indexes are read as signed 16-bit, so negative values keep their sign.
                x.firstSheet = std::int16_t(c.u16());
                x.lastSheet = std::int16_t(c.u16());
                book->links.xti.push_back(x);
            }
            break;
        }
        case rec::Name: readName(r, *book, false); break;
        case rec::Sst: {
            RecordCursor c(r.withContinues());
            // The total count is skipped; only the unique count drives the loop.
            c.u32();
            const std::uint32_t unique = c.u32();
            // The count is only a claim: reserve no more than the bytes can hold.
            book->sst.reserve(std::min<std::size_t>(unique, c.remaining() / 3));
            for (std::uint32_t i = 0; i < unique && !c.atEnd(); ++i)
                book->sst.push_back(book->tables.strings.intern(c.richString()));
            break;
        }
        default: break;
        }
    }
}

// A sheet listed as a worksheet whose own BOF says chart or macro sheet.
bool substreamIsNotWorksheet(const std::vector<std::uint8_t>& stream, std::uint32_t offset)
{
    // The BOF data starts after the 4-byte record header: version at +4, type at +6. An offset out
    // of range or without a BOF returns false, leaving that case to read.
    if (std::size_t(offset) + 8 > stream.size() || le::get16(stream.data() + offset) != rec::Bof)
        return false;
    const std::uint16_t type = le::get16(stream.data() + offset + 6);
    return type == rec::kBofChart || type == rec::kBofMacro;
}

} // namespace

std::vector<std::uint8_t> XlsReader::workbookStream(const std::filesystem::path& path)
{
    // Errors raised without a location, such as those from opening the compound file, are rethrown
    // with the path. Errors that already carry a location pass through unchanged.
    try {
        const auto file = cfb::CompoundFileReader::open(path);
        // Excel 5/95 names its stream "Book"; the BOF inside tells the version.
        for (const char* name : {"Workbook", "Book"})
            if (file.hasStream(name))
                return file.readStream(name);
        // Reached only when neither workbook stream exists.
        if (file.hasStream("EncryptionInfo"))
            throw SheetError(ErrorKind::Encrypted, "encrypted workbook", path.string());
        throw SheetError(ErrorKind::NotAWorkbook, "compound file without a workbook stream", path.string());
    } catch (const SheetError& e) {
        if (!e.where().empty())
            throw;
        throw SheetError(e.kind(), e.what(), path.string());
    }
}

void XlsReader::openFilePass()
{
    // Both public methods call this first, so the scan runs at most once per reader.
    if (m_opened)
        return;
    m_opened = true;
    BiffRecordReader r(m_stream.data(), m_stream.size());
    // Only the globals are searched, up to their first EOF.
    while (r.next() && r.id() != rec::Eof) {
        if (r.id() != rec::FilePass)
            continue;
        switch (crypto::decryptWorkbookStream(m_stream, r.offset())) {
        case crypto::Outcome::Decrypted:
            // Read on as if the record were not there.
            le::set16(m_stream.data() + r.offset(), kRemovedRecord);
            return;
        case crypto::Outcome::WrongPassword:
            throw SheetError(ErrorKind::Encrypted, "the workbook is protected by a password");
        case crypto::Outcome::Unsupported:
            throw SheetError(ErrorKind::Encrypted, "the workbook is protected by a password (an unsupported method)");
        }
    }
}

std::vector<std::string> XlsReader::worksheetNames()
{
    openFilePass();
    BiffRecordReader r(m_stream.data(), m_stream.size());
    // No context is given, so only BOUNDSHEET, WINDOW1 and CODEPAGE are read. Unlike read, an
    // offset outside the stream or without a BOF throws nothing here, and that sheet is still
    // listed.
    const Globals g = readGlobals(r, nullptr);
    std::vector<std::string> names;
    for (const auto& s : g.sheets)
        if (s.type == 0 && !substreamIsNotWorksheet(m_stream, s.offset))
            names.push_back(s.name);
    return names;
}

std::unique_ptr<Workbook> XlsReader::read(SharedTables& tables, const std::filesystem::path& path)
{
    openFilePass();
    XlsBookContext book(tables);
    BiffRecordReader r(m_stream.data(), m_stream.size());
    const Globals g = readGlobals(r, &book);

    // Each sheet has a substream of its own; two claiming one would be read twice.
    std::vector<std::uint32_t> offsets;
    for (const auto& s : g.sheets)
        offsets.push_back(s.offset);
    // Sorting puts equal offsets next to each other. Example: {900, 400, 900} becomes {400, 900,
    // 900}, and adjacent_find reports the pair. The list includes chart and macro sheets too.
    std::sort(offsets.begin(), offsets.end());
    if (std::adjacent_find(offsets.begin(), offsets.end()) != offsets.end())
        throw SheetError(ErrorKind::Damaged, "two sheets point at the same substream", path.string());
    // The highest offset is the substream that ends the stream. Only the sheet read from it may
    // end without EOF. If that offset belongs to a sheet that is not a worksheet, no worksheet
    // gets that leniency.
    const std::uint32_t lastOffset = offsets.empty() ? 0 : offsets.back();

    auto result = std::make_unique<Workbook>(tables, FileFormat::Xls, path);
    result->date1904 = book.date1904;
    std::map<std::size_t, const Worksheet*> byPosition;
    for (std::size_t i = 0; i < g.sheets.size(); ++i) {
        const auto& s = g.sheets[i];
        if (s.type != 0)
            continue;
        // 8 bytes cover the record header plus the version and type words. The size_t cast keeps
        // the sum from wrapping in 32 bits.
        if (s.offset + std::size_t(8) > m_stream.size())
            throw SheetError(ErrorKind::Damaged, "sheet " + s.name + " starts outside the stream",
                             "offset " + std::to_string(s.offset));
        // The BOUNDSHEET offset must point at the sheet's BOF.
        if (le::get16(m_stream.data() + s.offset) != rec::Bof)
            throw SheetError(ErrorKind::Damaged, "sheet " + s.name + " does not start with BOF",
                             "offset " + std::to_string(s.offset));
        if (substreamIsNotWorksheet(m_stream, s.offset))
            continue;
        Worksheet& ws = result->appendSheet(s.name);
        // Keyed by BOUNDSHEET position. Sheets that were skipped have no entry, so names scoped to
        // them are dropped below.
        byPosition.emplace(i, &ws);
        ws.visibility = s.visibility == 1 ? SheetVisibility::Hidden
                      : s.visibility == 2 ? SheetVisibility::VeryHidden
                                          : SheetVisibility::Visible;
        // If the active tab is a sheet that was skipped, activeSheet keeps the value the Workbook
        // gave it.
        if (i == g.activeTab)
            result->activeSheet = result->sheetCount() - 1;
        // Each sheet gets its own reader positioned at its BOF, while all sheets share the book
        // context: styles, string ids and links.
        BiffRecordReader sheetReader(m_stream.data(), m_stream.size());
        sheetReader.seek(s.offset);
        XlsSheetReader(book, ws).read(sheetReader, s.offset == lastOffset);
    }
    if (result->sheetCount() == 0)
        throw SheetError(ErrorKind::Damaged, "the workbook has no worksheet", path.string());
    for (const XlsBookContext::NameTokens& n : book.nameTokens) {
        DefinedName name{n.name, {}, nullptr};
        if (n.sheet > 0) {
            // A name of a chart or macro sheet is of no use to any formula.
            const auto it = byPosition.find(n.sheet - 1u);
            if (it == byPosition.end())
                continue;
            name.scope = it->second;
        }
        try {
            // Row and column 0 serve as the base, since a name has no cell of its own.
            name.formula = decompileFormula(n.tokens, n.extra, 0, 0, book.links, book.dialect());
        } catch (const FormulaUnsupported&) {
            continue;   // links to other workbooks and what the text cannot carry
        }
        // A '[' in the text marks a reference to another workbook, and such names are left out.
        if (name.formula.find('[') != std::string::npos)
            continue;
        result->definedNames.push_back(std::move(name));
    }
    return result;
}

} // namespace sheet::io::xls
