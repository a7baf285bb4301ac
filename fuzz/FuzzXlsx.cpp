// Whole .xlsx/.xlsm packages: zip container, every part reader, then both writers.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::readAndRoundTrip("in.xlsx", data, size);
    return 0;
}
