// BIFF records: the bytes are a workbook stream (BIFF8 or BIFF5/7), packed into a compound file
// as "Workbook" or "Book"; the .xls reader, then both writers.
#include "FuzzSupport.h"

#include "sheet/io/cfb/CompoundFileWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sheet::io::cfb::CompoundFileWriter file;
    // The last byte picks the stream's name, so both names stay reachable.
    const bool book = size > 0 && (data[size - 1] & 1);
    file.addStream(book ? "Book" : "Workbook", std::vector<std::uint8_t>(data, data + size));
    const std::vector<std::uint8_t> bytes = file.build();
    fuzzsupport::readAndRoundTrip("in.xls", bytes.data(), bytes.size());
    return 0;
}
