// The compound-file container: header, FAT, mini FAT, directory, stream chains; then the whole
// .xls reader and both writers on the same bytes.
#include "FuzzSupport.h"

#include "sheet/io/cfb/CompoundFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const sheet::io::cfb::CompoundFileReader file(std::vector<std::uint8_t>(data, data + size));
        for (const std::string& name : file.streamNames())
            file.readStream(name);
    } catch (const sheet::SheetError&) {
        return 0;
    }
    fuzzsupport::readAndRoundTrip("in.xls", data, size);
    return 0;
}
