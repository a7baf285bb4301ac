/*
 * Creates a uniquely named temporary folder that is removed with everything in it when the object
 * is destroyed, and provides whole-file byte reading and writing.
 */
#include "TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace sheet::testing {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "sheet-io-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the string's own buffer and creates the folder, so the
    // edited pattern is the final path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing; a failed removal is silently
    // ignored.
    std::filesystem::remove_all(m_path, ec);
}

std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // trunc discards any earlier content; write failures are not reported.
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace sheet::testing
