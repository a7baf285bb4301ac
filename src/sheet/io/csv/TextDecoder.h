#pragma once

#include <string>
#include <string_view>

namespace sheet::io::csv {

// Turns the bytes of a text file into UTF-8: a byte-order mark decides when present (UTF-8,
// UTF-16); otherwise text that is valid UTF-8 stays as it is and anything else is read as GBK
// (GB18030, its superset), the usual encoding of Chinese text files. Bytes that fit neither
// become U+FFFD. Uses iconv from the C library.
class TextDecoder {
public:
    static std::string toUtf8(std::string_view bytes);
    static bool isValidUtf8(std::string_view text);

private:
    static std::string convert(std::string_view bytes, const char* fromEncoding);
};

} // namespace sheet::io::csv
