#pragma once

#include "sheet/io/WorkbookIO.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/Workbook.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// What every fuzz target shares: a private scratch folder, and the round trip of a workbook that
// was read through both writers and back through the readers.
namespace fuzzsupport {

inline const std::filesystem::path& scratch()
{
    // Never destroyed, so the exit handler that removes the folder can still name it.
    static const std::filesystem::path* dir = [] {
        auto* d = new std::filesystem::path(std::filesystem::temp_directory_path()
                                            / ("merger-fuzz-" + std::to_string(::getpid())));
        std::filesystem::create_directories(*d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratch(), ignored);
        });
        return d;
    }();
    return *dir;
}

inline std::filesystem::path writeInput(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const auto path = scratch() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path;
}

// Writes `book` as .xlsx and as .xls and reads each result again. Refusals are fine (a sheet
// too large for .xls, say); crashes, leaks and undefined behaviour are what the sanitizers catch.
inline void roundTrip(const sheet::Workbook& book)
{
    for (const char* name : {"out.xlsx", "out.xls"}) {
        const auto path = scratch() / name;
        try {
            sheet::io::writeWorkbook(book, path);
            sheet::SharedTables tables;
            sheet::io::readWorkbook(path, tables);
        } catch (const sheet::SheetError&) {
        }
    }
}

// Reads a file of this name with these bytes through the reader its content selects, then
// round-trips what was read.
inline void readAndRoundTrip(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const auto path = writeInput(name, data, size);
    try {
        sheet::io::readWorksheetNames(path);
    } catch (const sheet::SheetError&) {
    }
    sheet::SharedTables tables;
    std::unique_ptr<sheet::Workbook> book;
    try {
        book = sheet::io::readWorkbook(path, tables);
    } catch (const sheet::SheetError&) {
        return;
    }
    roundTrip(*book);
}

} // namespace fuzzsupport
