// Comma-separated text: the csv reader, then both writers.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A compound file or zip signature would send the bytes to another reader; the csv reader is
    // what this target is for.
    if (size >= 2 && ((data[0] == 'P' && data[1] == 'K') || (data[0] == 0xD0 && data[1] == 0xCF)))
        return 0;
    fuzzsupport::readAndRoundTrip("in.csv", data, size);
    return 0;
}
