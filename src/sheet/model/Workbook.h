#pragma once

#include "sheet/model/Grid.h"
#include "sheet/model/Worksheet.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sheet {

class Application;
struct SharedTables;

enum class FileFormat : std::uint8_t { Xlsx, Xls, Csv };

// A name the source defined, as its formula text (A1, without "="). Formulas that use it are
// computed through it; it is not written out.
struct DefinedName {
    std::string name;
    std::string formula;
    const Worksheet* scope = nullptr;   // the sheet it belongs to; none: the whole workbook
};

// The worksheets collection of a workbook: `book.worksheets().count()`, `.Add()`.
class Sheets {
public:
    explicit Sheets(Workbook& book) : m_book(&book) {}
    long count() const;
    Worksheet& Add();   // before the active sheet, which it becomes; name "Sheet" + first free n
private:
    Workbook* m_book;
};

// An open workbook: its format decides the grid (65,536 x 256 for .xls). Only worksheets are
// kept; chart sheets of a source are not part of the model.
class Workbook {
public:
    Workbook(SharedTables& tables, FileFormat format, std::filesystem::path path = {});
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    ~Workbook();

    // ---- data ----
    SharedTables& tables() const { return *m_tables; }
    FileFormat format() const { return m_format; }
    GridLimits grid() const { return m_format == FileFormat::Xls ? kXlsGrid : kXlsxGrid; }
    const std::filesystem::path& path() const { return m_path; }
    void setPath(std::filesystem::path p) { m_path = std::move(p); }
    // Unique for the life of the process, unlike the address of a closed workbook.
    std::uint64_t id() const { return m_id; }

    std::size_t sheetCount() const { return m_sheets.size(); }
    Worksheet& sheet(std::size_t index0) const;
    Worksheet* findSheet(std::string_view name) const;     // exact name, case-insensitive as sheet names are
    Worksheet& appendSheet(std::string name);               // readers: no name checks
    Worksheet& insertSheet(std::size_t index0, std::string name);
    void removeSheet(std::size_t index0);
    std::size_t indexOf(const Worksheet& ws) const;

    std::size_t activeSheet = 0;    // 0-based
    // The source counted dates from 1904. Readers still move date-formatted numbers to the 1900
    // system; formulas computed in the workbook count their dates as the source did.
    bool date1904 = false;
    Application* application = nullptr;  // set when opened through an Application

    // Names as the source defined them; readers leave out built-in names and links to other files.
    std::vector<DefinedName> definedNames;
    // The name a formula on `sheet` means: its sheet's own first, then the workbook's.
    const DefinedName* findName(std::string_view name, const Worksheet* sheet) const;

    // ---- application members ----
    Sheets& worksheets() { return m_sheetsCollection; }
    Worksheet& worksheets(long position1);           // 1-based; InvalidArgument when out of range
    Worksheet& worksheets(std::string_view name);    // InvalidArgument when no such sheet
    void Activate();
    // Never writes when saveChanges is false. The workbook leaves its application and its cells
    // are released; the object stays valid, but every member then throws NotOpen.
    void Close(bool saveChanges = false);
    bool isOpen() const { return m_open; }

    // Writes the workbook to `path` in the format its extension names (.xlsx, .xls).
    void saveAs(const std::filesystem::path& path);

    // Throws NotOpen once the workbook was closed.
    void requireOpen() const;
    // A sheet name that `Add` would give: "Sheet" + the first free number.
    std::string freeSheetName() const;
    // Applies row deletions queued on any sheet (see Worksheet); readers of the data need not call it.
    void settle() const;

private:
    friend class Sheets;
    friend class Worksheet;
    friend class TableRemap;
    SharedTables* m_tables;
    FileFormat m_format;
    std::filesystem::path m_path;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    Sheets m_sheetsCollection{*this};
    std::uint64_t m_id;
    bool m_open = true;
    mutable Worksheet* m_pendingSheet = nullptr;   // the one sheet with queued row deletions
};

} // namespace sheet
