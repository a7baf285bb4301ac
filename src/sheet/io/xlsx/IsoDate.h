#pragma once

#include <optional>
#include <string_view>

namespace sheet::io::xlsx {

// An ISO 8601 date, time or date-time as cells of type "d" hold them ("2024-03-01",
// "2024-03-01T08:30:00", "T12:00:00" or "12:00:00", with optional fraction and "Z") as a serial number of the
// 1900 date system, keeping its leap-year quirk (serial 60 is 29 Feb 1900). nullopt when the
// text is not such a value or lies before 1900.
std::optional<double> isoDateToSerial(std::string_view text);

} // namespace sheet::io::xlsx
