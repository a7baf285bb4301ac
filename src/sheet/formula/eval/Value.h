#pragma once

#include "sheet/model/Cell.h"
#include "sheet/model/Grid.h"

#include <cstdint>
#include <string>

namespace sheet::formula::eval {

// One value on the evaluation stack: a scalar, or a reference to a rectangle of one sheet of the
// workbook being evaluated (functions decide whether they read it cell by cell or as one value).
struct Value {
    enum class Kind : std::uint8_t { Blank, Number, String, Boolean, Error, Ref, Missing };

    Kind kind = Kind::Blank;
    ErrorCode error = ErrorCode::Value;
    bool boolean = false;
    std::uint32_t sheet = 0;   // Ref: index of the sheet in its workbook
    double number = 0.0;
    CellRect rect;             // Ref
    std::string text;          // String

    static Value num(double v) { Value r; r.kind = Kind::Number; r.number = v; return r; }
    static Value str(std::string s) { Value r; r.kind = Kind::String; r.text = std::move(s); return r; }
    static Value boo(bool b) { Value r; r.kind = Kind::Boolean; r.boolean = b; return r; }
    static Value err(ErrorCode e) { Value r; r.kind = Kind::Error; r.error = e; return r; }
    static Value ref(std::uint32_t sheet, const CellRect& rect)
    {
        Value r;
        r.kind = Kind::Ref;
        r.sheet = sheet;
        r.rect = rect;
        return r;
    }
    static Value missing() { Value r; r.kind = Kind::Missing; return r; }

    bool isError() const { return kind == Kind::Error; }
    bool isRef() const { return kind == Kind::Ref; }
};

} // namespace sheet::formula::eval
