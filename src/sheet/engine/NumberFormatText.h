#pragma once

#include <string>
#include <string_view>

namespace sheet {

// The text a number shows under the General format: at most 11 characters, switching to
// scientific notation ("1.23457E+11") when the digits do not fit.
std::string generalNumberText(double value);

// The text a number shows under a number format code ("0.00", "#,##0", "0%", "yyyy-mm-dd",
// "yyyy\"年\"m\"月\"d\"日\"", ...). Dates count from 1900 as the spreadsheet application does.
// Meant for measuring: the characters are right, their order around the digits may not be
// (a literal between digit groups lands after them).
std::string formatNumberText(double value, std::string_view code);

// Whether a number format shows a calendar date (a year, month, day or weekday) in any section.
// Under the 1904 date system only such serials move; a time of day or an elapsed duration
// ("h:mm", "[h]:mm:ss", "mm:ss.0") keeps its value.
bool showsCalendarDate(std::string_view code);

} // namespace sheet
