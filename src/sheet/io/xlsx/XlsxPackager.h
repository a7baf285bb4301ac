#pragma once

#include "sheet/io/xlsx/Deflater.h"
#include "sheet/io/zip/ZipWriter.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace sheet::io::xlsx {

// The only part of the writer that knows about zip: each part goes into the file as soon as it
// is added, deflated, so a large sheet is never held whole. Parts land in the order they are
// added. Throws SheetError(Io) when the file cannot be written; the caller removes what is left.
class XlsxPackager {
public:
    explicit XlsxPackager(const std::filesystem::path& path, unsigned deflateThreads = 1);

    // A part whose text is at hand.
    void add(std::string_view name, std::string_view xml);
    // A part deflated beforehand.
    void add(std::string_view name, const DeflatedMember& member);
    // A part built by `produce` in chunks through the deflater it is given; the deflated pieces
    // go to the file as they come.
    void stream(std::string_view name, const std::function<DeflatedMember(Deflater&)>& produce);
    // Writes the directory and closes the file.
    void finish();

private:
    zip::ZipWriter m_zip;
    unsigned m_threads;
};

} // namespace sheet::io::xlsx
