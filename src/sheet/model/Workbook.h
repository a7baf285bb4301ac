#pragma once

#include "sheet/model/Grid.h"
#include "sheet/model/Worksheet.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sheet {

class Application;
struct SharedTables;

enum class FileFormat : std::uint8_t { Xlsx, Xls, Csv };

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
    void setFormat(FileFormat f) { m_format = f; }
    GridLimits grid() const { return m_format == FileFormat::Xls ? kXlsGrid : kXlsxGrid; }
    const std::filesystem::path& path() const { return m_path; }
    void setPath(std::filesystem::path p) { m_path = std::move(p); }

    std::size_t sheetCount() const { return m_sheets.size(); }
    Worksheet& sheet(std::size_t index0) const { return *m_sheets.at(index0); }
    Worksheet* findSheet(std::string_view name) const;     // exact name, case-insensitive as sheet names are
    Worksheet& appendSheet(std::string name);               // readers: no name checks
    Worksheet& insertSheet(std::size_t index0, std::string name);
    void removeSheet(std::size_t index0);
    std::size_t indexOf(const Worksheet& ws) const;

    std::size_t activeSheet = 0;    // 0-based
    Application* application = nullptr;  // set when opened through an Application

    // ---- application members ----
    Sheets& worksheets() { return m_sheetsCollection; }
    Worksheet& worksheets(long position1);           // 1-based; InvalidArgument when out of range
    Worksheet& worksheets(std::string_view name);    // InvalidArgument when no such sheet
    void Activate();
    void Close(bool saveChanges = false);            // never writes when saveChanges is false
    bool isOpen() const { return m_open; }

    // Writes the workbook to `path` in the format its extension names (.xlsx, .xls).
    void saveAs(const std::filesystem::path& path);

private:
    friend class Sheets;
    SharedTables* m_tables;
    FileFormat m_format;
    std::filesystem::path m_path;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    Sheets m_sheetsCollection{*this};
    bool m_open = true;
};

} // namespace sheet
