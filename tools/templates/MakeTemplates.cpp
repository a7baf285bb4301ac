// Writes the template workbooks "test.xlsx", "test00.xlsx" and "test00.xls" into the folder given
// on the command line: each holds one empty worksheet, "Sheet1".
#include "sheet/io/WorkbookIO.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/Workbook.h"

#include <cstdio>
#include <filesystem>

// Exits with 2 on a wrong argument count, 1 on the first template that cannot be written, and 0
// when all three are written.
int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-templates FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    struct Template {
        const char* name;
        sheet::FileFormat format;
    };
    const Template templates[] = {{"test.xlsx", sheet::FileFormat::Xlsx},
                                  {"test00.xlsx", sheet::FileFormat::Xlsx},
                                  {"test00.xls", sheet::FileFormat::Xls}};
    std::error_code made;
    // The error_code overload does not throw if the folder cannot be made; a write below that then
    // fails is what reports it.
    std::filesystem::create_directories(folder, made);
    // One set of shared tables serves all three workbooks, which are written one after another.
    sheet::SharedTables tables;
    for (const Template& t : templates) {
        try {
            sheet::Workbook book(tables, t.format);
            book.appendSheet("Sheet1");
            sheet::io::writeWorkbook(book, folder / t.name);
        } catch (const sheet::SheetError& e) {
            std::fprintf(stderr, "make-templates: %s: %s\n", t.name, e.what());
            return 1;
        }
    }
    return 0;
}
