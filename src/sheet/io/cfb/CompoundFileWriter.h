#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sheet::io::cfb {

// Builds a version 3 compound file (512-byte sectors) holding streams below the root storage.
// Streams under 4096 bytes go to the mini stream; the FAT grows a DIFAT past 109 FAT sectors.
class CompoundFileWriter {
public:
    // `name` is UTF-8, at most 31 UTF-16 units, unique ignoring ASCII case. Throws
    // InvalidArgument otherwise.
    void addStream(const std::string& name, std::vector<std::uint8_t> data);

    std::vector<std::uint8_t> build() const;

private:
    struct Stream {
        std::string name;
        std::vector<std::uint8_t> data;
    };
    std::vector<Stream> m_streams;
};

} // namespace sheet::io::cfb
