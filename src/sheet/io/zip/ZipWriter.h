#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sheet::io::zip {

// Writes a zip archive straight to a file as its members are produced, so nothing but the
// central directory is held until the end. Members arrive already deflated (raw deflate data):
// begin() writes the local header, the data follows in pieces, end() goes back to put the CRC
// and sizes into the header. Dates are the zip epoch, so the bytes depend only on the members.
// Zip64 records are added when the archive passes 4 GiB or 65,535 members; one member must stay
// under 4 GiB. Throws SheetError(Io) naming the file when it cannot be written; the file is then
// left for the caller to remove.
class ZipWriter {
public:
    explicit ZipWriter(const std::filesystem::path& path);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void begin(std::string_view name);
    void write(std::string_view rawDeflate);
    void end(std::uint32_t crc, std::uint64_t size);
    // Central directory and end records; then the file is closed.
    void finish();

private:
    struct Entry {
        std::string name;
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
        std::uint64_t compressedSize = 0;
        std::uint32_t crc = 0;
    };
    void put(const void* data, std::size_t n);
    void flush();
    void fail(const char* what, int error) const;

    std::filesystem::path m_path;
    int m_fd = -1;
    std::string m_buffer;
    std::uint64_t m_written = 0;  // file offset of the buffer's start
    std::vector<Entry> m_entries;
    bool m_open = false;  // a member was begun and not ended
};

} // namespace sheet::io::zip
