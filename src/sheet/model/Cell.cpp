/*
 * Maps error codes to their spreadsheet error texts and back, through one shared table.
 */
#include "sheet/model/Cell.h"

#include <cstring>

namespace sheet {

namespace {
struct ErrorName {
    ErrorCode code;
    const char* text;
};
constexpr ErrorName kErrors[] = {
    {ErrorCode::Null, "#NULL!"}, {ErrorCode::Div0, "#DIV/0!"}, {ErrorCode::Value, "#VALUE!"},
    {ErrorCode::Ref, "#REF!"},   {ErrorCode::Name, "#NAME?"},  {ErrorCode::Num, "#NUM!"},
    {ErrorCode::NA, "#N/A"},     {ErrorCode::GettingData, "#GETTING_DATA"},
};
} // namespace

const char* errorText(ErrorCode e)
{
    for (const auto& n : kErrors)
        if (n.code == e)
            return n.text;
    // Any code outside the table reads as "#VALUE!".
    return "#VALUE!";
}

bool parseErrorText(const char* text, ErrorCode& out)
{
    for (const auto& n : kErrors)
        if (std::strcmp(n.text, text) == 0) {
            out = n.code;
            return true;
        }
    return false;
}

} // namespace sheet
