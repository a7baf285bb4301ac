#include "sheet/engine/PasteAdd.h"

#include <charconv>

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

// A plain (non-formula) destination's numeric reading, if it has one.
std::optional<double> numericValue(const AddOperand& v)
{
    switch (v.type) {
    case CellType::Blank: return 0.0;
    case CellType::Number: return v.number;
    case CellType::String: return numberFromText(v.text);
    default: return std::nullopt;
    }
}

// The cached result of "(F)+a" computed from F's cached result, as formula arithmetic does.
AddResult formulaPlus(const AddOperand& dst, double a)
{
    AddResult r;
    r.kind = AddResult::Kind::FormulaPlus;
    switch (dst.type) {
    case CellType::Blank: r.number = a; break;
    case CellType::Number: r.number = dst.number + a; break;
    case CellType::Boolean: r.number = (dst.boolean ? 1.0 : 0.0) + a; break;
    case CellType::String:
        if (auto n = numberFromText(dst.text))
            r.number = *n + a;
        else
            r.cachedError = ErrorCode::Value;
        break;
    case CellType::Error:
        r.cachedError = dst.error;  // an error passes through the addition
        break;
    case CellType::Formula:
        r.cachedError = ErrorCode::Value;
        break;
    }
    return r;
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
                return {AddResult::Kind::Number, *n, {}};
        }
        return keep;
    case CellType::Number: {
        if (destination.isFormula)
            return formulaPlus(destination, source.number);
        if (auto n = numericValue(destination))
            return {AddResult::Kind::Number, *n + source.number, {}};
        return keep;
    }
    case CellType::String:
    case CellType::Boolean:
    case CellType::Error:
    case CellType::Formula:
        if (!destination.isFormula && destination.type == CellType::Blank)
            return {AddResult::Kind::TakeSource, 0.0, {}};
        return keep;
    }
    return keep;
}

} // namespace sheet
