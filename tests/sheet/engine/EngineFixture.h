/*
 * Gives each engine test an EngineTest fixture that owns an Application and opens workbooks in it.
 * The cached-value and style helpers intern through app.tables(), so their string and style ids
 * only mean something to this same application. show turns a cell into a short tagged string for
 * EXPECT_EQ, and kindOf turns a thrown SheetError into its ErrorKind.
 */
#pragma once

#include "sheet/engine/Application.h"
#include "sheet/engine/Range.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

// An application with one workbook to build cases in; cells are set with the model's setters.
class EngineTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so every test starts with its own Application
    // and no workbooks left over from another test.
    sheet::Application app;

    sheet::Workbook& newBook(sheet::FileFormat format = sheet::FileFormat::Xlsx)
    {
        return app.newWorkbook(format);
    }

    // Used as the cached result argument of setFormula, so a formula cell can show a value without
    // being evaluated.
    sheet::Cell cachedNumber(double v)
    {
        sheet::Cell c;
        c.type = sheet::CellType::Number;
        c.v.number = v;
        return c;
    }

    sheet::Cell cachedString(std::string_view text)
    {
        sheet::Cell c;
        c.type = sheet::CellType::String;
        // The cell holds only an id into the application's string table, not the text itself.
        c.v.string = app.tables().strings.intern(text);
        return c;
    }

    // The format code is interned first and its id goes into the style; the interned style's id is
    // what cell setters take.
    std::uint32_t styleWithNumFmt(const std::string& code)
    {
        sheet::Style s;
        s.numFmt = app.tables().styles.internNumFmt(code);
        return app.tables().styles.intern(s);
    }

    std::uint32_t boldStyle()
    {
        sheet::Font f;
        f.bold = true;
        sheet::Style s;
        s.font = app.tables().styles.internFont(f);
        return app.tables().styles.intern(s);
    }

    std::uint32_t filledStyle()
    {
        sheet::Fill fill;
        fill.pattern = 1;
        fill.fg = sheet::Color::rgb(0xFFFFFF00);
        sheet::Style s;
        s.fill = app.tables().styles.internFill(fill);
        return app.tables().styles.intern(s);
    }

    // Text of a cell for comparisons: "" blank, "n:3", "s:abc", "f:A1+1=3", "b:1", "e:#N/A".
    static std::string show(const sheet::Worksheet& ws, sheet::RowIndex r, sheet::ColIndex c)
    {
        const sheet::Cell* cell = ws.cell(r, c);
        if (!cell)
            return "";
        std::string value;
        switch (cell->valueType()) {
        case sheet::CellType::Number: {
            std::ostringstream os;
            os << cell->v.number;
            value = os.str();
            break;
        }
        case sheet::CellType::String: value = ws.stringOf(*cell); break;
        case sheet::CellType::Boolean: value = cell->v.boolean ? "1" : "0"; break;
        case sheet::CellType::Error: value = sheet::errorText(cell->error); break;
        default: break;
        }
        // Indexed by int(cell->type), so its order has to follow the CellType enumeration.
        const char* kinds[] = {"", "n:", "s:", "b:", "e:", "f:"};
        // The value after "=" comes from valueType(), the cached result, so a formula without one
        // renders as "f:A1=".
        if (cell->type == sheet::CellType::Formula)
            return "f:" + ws.formulaOf(*cell) + "=" + value;
        // A stored Blank cell renders the same as a missing one.
        if (cell->type == sheet::CellType::Blank)
            return "";
        return kinds[int(cell->type)] + value;
    }

    static sheet::ErrorKind kindOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const sheet::SheetError& e) {
            return e.kind();
        }
        // If f returns without throwing, the test is marked failed and Io is returned.
        ADD_FAILURE() << "no SheetError was thrown";
        return sheet::ErrorKind::Io;
    }
};
