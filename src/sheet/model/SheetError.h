#pragma once

#include <stdexcept>
#include <string>

namespace sheet {

// What went wrong, so callers and tests can react without parsing text.
enum class ErrorKind {
    NotFound,        // the file does not exist
    Io,              // it exists but cannot be read or written
    NotAWorkbook,    // neither a zip package, a compound file nor a readable text file
    Damaged,         // recognised, but its structure is broken
    Encrypted,       // password protected; never prompted for
    Unsupported,     // a format or version we do not handle (BIFF5, .xlsb, ...)
    LimitExceeded,   // the file claims more than we allow (sizes, ratios, counts)
    OutsideGrid,     // a row, column or paste beyond the grid of the workbook's format
    InvalidName,     // a sheet name breaking the naming rules
    DuplicateName,   // a sheet name already taken in the workbook
    InvalidArgument, // a bad address, index or option
    NotOpen,         // the object was closed or its application quit
};

class SheetError : public std::runtime_error {
public:
    SheetError(ErrorKind kind, const std::string& message, std::string where = {})
        : std::runtime_error(message), m_kind(kind), m_where(std::move(where)) {}

    ErrorKind kind() const noexcept { return m_kind; }
    // Member name, stream offset, sheet or cell where the fault lies; may be empty.
    const std::string& where() const noexcept { return m_where; }

private:
    ErrorKind m_kind;
    std::string m_where;
};

const char* errorKindName(ErrorKind kind) noexcept;

} // namespace sheet
