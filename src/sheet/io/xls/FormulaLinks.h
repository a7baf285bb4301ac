#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sheet::io::xls {

// The workbook's link table as formulas see it: sheet names, SUPBOOK records, the EXTERNSHEET
// list (XTI entries that 3-D references and add-in names point to) and the NAME records.
// The reader fills it from the globals; the formula compiler adds what its tokens need and the
// writer then emits it.
class FormulaLinks {
public:
    enum class BookKind : std::uint8_t { Self, AddIn, External };
    struct Book {
        BookKind kind = BookKind::Self;
        std::vector<std::string> externNames;  // EXTERNNAME records after this SUPBOOK
    };
    struct Xti {
        std::uint16_t book = 0;
        std::int32_t firstSheet = 0;  // -2 (0xFFFE): the workbook itself; -1: deleted sheet
        std::int32_t lastSheet = 0;
    };
    struct Name {
        std::string text;   // "_xlfn.IFERROR", "Print_Area", ...
        bool isFunction = false;
    };

    // Every sheet of the workbook in BOUNDSHEET order (worksheets, charts, macro sheets).
    std::vector<std::string> sheetNames;
    std::vector<Book> books;
    std::vector<Xti> xti;
    std::vector<Name> names;

    // ---- decompiling ----
    // Sheet part of a 3-D reference with its "!" ("Sheet1!", "'My Sheet'!", "Jan:Mar!");
    // nullopt for a deleted sheet (the reference shows as #REF!). Throws FormulaUnsupported for
    // references into other workbooks.
    std::optional<std::string> sheetPrefix(std::uint16_t ixti) const;
    // The same for sheets given by position (BIFF5 references name them directly).
    std::optional<std::string> sheetSpanPrefix(std::int32_t firstSheet, std::int32_t lastSheet) const;
    // Name text of a 1-based NAME index; throws FormulaUnsupported when out of range.
    const std::string& nameText(std::uint32_t index1) const;
    // Name of an add-in function or a workbook name reached through ptgNameX.
    std::string externNameText(std::uint16_t ixti, std::uint16_t index1) const;

    // ---- compiling ----
    // 0-based position of a sheet, ignoring ASCII case; -1 if absent.
    int sheetIndex(std::string_view name) const;
    // XTI index for sheets first..last of this workbook, added when new.
    std::uint16_t selfXti(int firstSheet, int lastSheet);
    // XTI index of the add-in book and the 1-based EXTERNNAME index for `function`.
    std::pair<std::uint16_t, std::uint16_t> addInFunction(const std::string& function);
    // 1-based NAME index of a function name kept in a NAME record ("_xlfn.IFERROR").
    std::uint32_t functionName(const std::string& text);

    bool empty() const { return xti.empty() && names.empty(); }

    // What the compiler added since mark() is undone by rollback(): a formula that fails
    // half-way leaves nothing behind.
    struct Mark {
        std::size_t books, xti, names;
        std::vector<std::size_t> externNames;
    };
    Mark mark() const;
    void rollback(const Mark& m);

private:
    int bookIndex(BookKind kind);
};

// Quotes a sheet name for a formula when it is not a plain identifier ("'My Sheet'", "'2024'").
std::string quoteSheetName(std::string_view name);

} // namespace sheet::io::xls
