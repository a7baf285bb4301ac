/*
 * Round-trips streams through the compound file writer and reader, and checks that damaged
 * containers fail with a typed error kind. The writer collects named streams with addStream and
 * produces one byte image with build. The reader is built over that image and answers streamNames,
 * hasStream and readStream. The damage tests patch header, directory and FAT fields in a freshly
 * built file through the le helpers and the Sample offsets. They then run the reader inside
 * kindOf, so each case ends in the ErrorKind of the SheetError it throws.
 */
#include "sheet/io/cfb/CompoundFileReader.h"
#include "sheet/io/cfb/CompoundFileWriter.h"
#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/model/SheetError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace sheet;
using namespace sheet::io;

namespace {

// Fills a buffer whose bytes depend on position and seed. i * 7 repeats every 256 bytes, and the i
// >> 9 term adds one per 512-byte block. At seed 1, byte 0 is 1 and byte 512 is 1 + 3584 + 1,
// which wraps to 2, so a sector read from the wrong place rarely matches.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> v(size);
    for (std::size_t i = 0; i < size; ++i)
        v[i] = std::uint8_t(seed + i * 7 + (i >> 9));
    return v;
}

TEST(CompoundFile, StreamsOfEverySizeRoundTrip)
{
    // Sizes on both sides of the 64-byte mini sector, the 4096-byte mini stream cutoff and the
    // 512-byte sector.
    const std::map<std::string, std::size_t> sizes = {
        {"Empty", 0},     {"One", 1},         {"Mini63", 63},    {"Mini64", 64},     {"Mini4095", 4095},
        {"Big4096", 4096}, {"Big10000", 10000}, {"数据", 777},     {"Workbook", 600000},
    };
    cfb::CompoundFileWriter writer;
    std::uint8_t seed = 1;
    // std::map visits names in sorted order, so seeds are handed out in that order, and the check
    // below replays it from seed 1.
    for (const auto& [name, size] : sizes)
        writer.addStream(name, pattern(size, seed++));
    const auto bytes = writer.build();
    // The built image is a whole number of 512-byte sectors.
    ASSERT_EQ(bytes.size() % 512, 0u);

    const cfb::CompoundFileReader reader(bytes);
    auto names = reader.streamNames();
    // The reader's list and the map's keys are both in std::string byte order, so the UTF-8 name
    // sorts after the ASCII ones in each and the vectors compare directly.
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (const auto& [name, size] : sizes)
        expected.push_back(name);
    EXPECT_EQ(names, expected);
    seed = 1;
    for (const auto& [name, size] : sizes) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(reader.hasStream(name));
        EXPECT_EQ(reader.readStream(name), pattern(size, seed++));
    }
    EXPECT_TRUE(reader.hasStream("WORKBOOK")) << "names compare without case";
    EXPECT_FALSE(reader.hasStream("Book"));
}

TEST(CompoundFile, FatBeyond109SectorsUsesDifat)
{
    // 109 FAT sectors map 109 * 128 sectors of 512 bytes: a larger stream needs DIFAT sectors.
    const std::size_t size = 109u * 128u * 512u + 300000u;
    cfb::CompoundFileWriter writer;
    writer.addStream("Workbook", pattern(size, 3));
    writer.addStream("Small", pattern(100, 4));
    const auto bytes = writer.build();
    // The header fields at 44 and 72 are read as the FAT and DIFAT sector counts, as the failure
    // messages name them.
    EXPECT_GT(le::get32(bytes.data() + 44), 109u) << "FAT sectors";
    EXPECT_GE(le::get32(bytes.data() + 72), 1u) << "DIFAT sectors";

    const cfb::CompoundFileReader reader(bytes);
    EXPECT_EQ(reader.readStream("Workbook"), pattern(size, 3));
    EXPECT_EQ(reader.readStream("Small"), pattern(100, 4));
}

TEST(CompoundFile, WriterRefusesBadNames)
{
    cfb::CompoundFileWriter writer;
    writer.addStream("Workbook", {1});
    // A name that differs only in case from an existing one, an empty name and a 32-character name
    // are each refused at addStream, before build runs.
    EXPECT_THROW(writer.addStream("workbook", {1}), SheetError);
    EXPECT_THROW(writer.addStream("", {1}), SheetError);
    EXPECT_THROW(writer.addStream(std::string(32, 'x'), {1}), SheetError);
}

// A small valid file to break: stream "Big" (20 sectors) and "Small" (in the mini stream).
struct Sample {
    std::vector<std::uint8_t> bytes;
    // The header fills the first 512 bytes, so sector n starts at (n + 1) * 512; the field at 48
    // gives the first directory sector and the one at 76 the first FAT sector.
    std::size_t dirOffset() const { return (std::size_t(le::get32(bytes.data() + 48)) + 1) * 512; }
    std::size_t fatOffset() const { return (std::size_t(le::get32(bytes.data() + 76)) + 1) * 512; }
    // Directory entry of a stream by name (ASCII names only).
    std::size_t entry(const std::string& name) const
    {
        // Only the first four 128-byte entries are scanned, which is what one 512-byte directory
        // sector holds. Names are read one low byte per UTF-16 unit up to the first zero, so
        // non-ASCII names never match.
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t at = dirOffset() + 128 * i;
            std::string n;
            for (std::size_t k = 0; k < 32 && bytes[at + 2 * k]; ++k)
                n += char(bytes[at + 2 * k]);
            if (n == name)
                return at;
        }
        // 0 means not found: it is the header's offset, which no directory entry can have, since
        // dirOffset is at least 512.
        return 0;
    }
};

Sample sample()
{
    cfb::CompoundFileWriter writer;
    writer.addStream("Big", pattern(10000, 9));
    writer.addStream("Small", pattern(300, 8));
    // Big, at 10,000 bytes, is above the 4,096-byte cutoff and goes to regular sectors; Small, at
    // 300, stays in the mini stream.
    return Sample{writer.build()};
}

// Returns the kind of the SheetError that f throws. If f returns normally, the test is marked
// failed and NotOpen is returned only to give the caller a value.
ErrorKind kindOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const SheetError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no SheetError";
    return ErrorKind::NotOpen;
}

TEST(CompoundFile, HostileFilesEndInTypedErrors)
{
    struct Case {
        const char* name;
        std::function<void(Sample&)> breakIt;
        ErrorKind expected;
    };
    // Each case mutates a fresh sample. Offset 116 of a directory entry is the field the loop and
    // early-end cases read as the stream's first sector.
    const Case cases[] = {
        {"not a compound file", [](Sample& s) { s.bytes[0] = 'P'; }, ErrorKind::NotAWorkbook},
        {"header cut short", [](Sample& s) { s.bytes.resize(300); }, ErrorKind::Damaged},
        {"file cut inside a stream", [](Sample& s) { s.bytes.resize(s.bytes.size() - 4000); }, ErrorKind::Damaged},
        {"stream starts outside the file",
         [](Sample& s) { le::set32(s.bytes.data() + s.entry("Big") + 116, 9999); }, ErrorKind::Damaged},
        {"stream chain loops",
         [](Sample& s) {
             const std::uint32_t start = le::get32(s.bytes.data() + s.entry("Big") + 116);
             // If Big's 20 sectors are chained in order from start, pointing the entry of start +
             // 3 back at start + 1 makes the walk revisit the same sectors without end.
             le::set32(s.bytes.data() + s.fatOffset() + 4 * (start + 3), start + 1);
         },
         ErrorKind::Damaged},
        {"stream ends early",
         [](Sample& s) {
             const std::uint32_t start = le::get32(s.bytes.data() + s.entry("Big") + 116);
             // The end-of-chain marker on the third sector leaves a chain of three sectors, far
             // short of what 10,000 bytes need.
             le::set32(s.bytes.data() + s.fatOffset() + 4 * (start + 2), 0xFFFFFFFE);
         },
         ErrorKind::Damaged},
        {"huge declared stream size",
         [](Sample& s) { le::set32(s.bytes.data() + s.entry("Big") + 120, 0xFFFFFF00); }, ErrorKind::LimitExceeded},
        {"huge FAT sector count", [](Sample& s) { le::set32(s.bytes.data() + 44, 0x7FFFFFFF); }, ErrorKind::LimitExceeded},
        {"mini stream sector out of range",
         [](Sample& s) { le::set32(s.bytes.data() + s.entry("Small") + 116, 500); }, ErrorKind::Damaged},
        {"directory tree loops",
         [](Sample& s) {
             const std::size_t big = s.entry("Big");
             // Entries are 128 bytes each from the directory start, so Big's index is its offset
             // from there divided by 128; the field at 68 is then pointed at Big itself.
             const std::uint32_t self = std::uint32_t((big - s.dirOffset()) / 128);
             le::set32(s.bytes.data() + big + 68, self);
         },
         ErrorKind::Damaged},
        {"directory chain loops",
         [](Sample& s) {
             const std::uint32_t dir = le::get32(s.bytes.data() + 48);
             // The first directory sector's FAT entry names that same sector, so the directory
             // chain never ends.
             le::set32(s.bytes.data() + s.fatOffset() + 4 * dir, dir);
         },
         ErrorKind::Damaged},
        {"wrong sector size", [](Sample& s) { le::set16(s.bytes.data() + 30, 16); }, ErrorKind::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sample per case keeps one case's damage from carrying into the next.
        Sample s = sample();
        c.breakIt(s);
        // Opening and both reads happen inside kindOf, so damage found at construction and damage
        // found only while reading a stream count the same.
        EXPECT_EQ(kindOf([&] {
                      const cfb::CompoundFileReader reader(s.bytes);
                      reader.readStream("Big");
                      reader.readStream("Small");
                  }),
                  c.expected);
    }
}

TEST(CompoundFile, MissingFileIsNotFound)
{
    // A path that does not exist is reported as NotFound through open, apart from the damage kinds
    // above.
    EXPECT_EQ(kindOf([] { cfb::CompoundFileReader::open("/nonexistent/dir/file.xls"); }), ErrorKind::NotFound);
}

} // namespace
