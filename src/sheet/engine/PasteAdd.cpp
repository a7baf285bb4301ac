#include "sheet/engine/PasteAdd.h"

#include <charconv>
#include <cmath>

namespace sheet {

std::optional<double> numberFromText(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

namespace {

// A cell's numeric reading for the sum, if it has one: blanks count as zero and text that reads
// as a number as that number. A formula takes part by the value it shows.
std::optional<double> numericValue(const AddOperand& v)
{
    switch (v.type) {
    case CellType::Blank: return 0.0;
    case CellType::Number: return v.number;
    case CellType::String: return numberFromText(v.text);
    default: return std::nullopt;
    }
}

AddResult error(ErrorCode e)
{
    AddResult r;
    r.kind = AddResult::Kind::Error;
    r.error = e;
    return r;
}

AddResult number(double v)
{
    if (!std::isfinite(v))
        return error(ErrorCode::Num);
    return {AddResult::Kind::Number, v, {}};
}

} // namespace

AddResult addOnto(const AddOperand& source, const AddOperand& destination)
{
    AddResult keep;
    switch (source.type) {
    case CellType::Blank:
        // A blank adds zero; it still turns number-like text into its number.
        if (!destination.isFormula && destination.type == CellType::String) {
            if (auto n = numberFromText(destination.text))
                return number(*n);
        }
        return keep;
    case CellType::Number:
        if (auto n = numericValue(destination))
            return number(*n + source.number);
        return keep;  // labels, booleans and errors stay
    case CellType::Error:
        if (numericValue(destination))
            return error(source.error);
        return keep;  // labels and booleans take no part in the sum; an error there comes first
    case CellType::String:
    case CellType::Boolean:
    case CellType::Formula:
        if (!destination.isFormula && destination.type == CellType::Blank)
            return {AddResult::Kind::TakeSource, 0.0, {}};
        return keep;
    }
    return keep;
}

} // namespace sheet
