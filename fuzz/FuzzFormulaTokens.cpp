// BIFF formula tokens: decompiled as BIFF8 and as BIFF5 tokens at a cell; text that comes out
// must compile again.
#include "sheet/io/xls/FormulaCompiler.h"
#include "sheet/io/xls/FormulaDecompiler.h"
#include "sheet/io/xls/FormulaError.h"
#include "sheet/io/xls/FormulaLinks.h"
#include "sheet/model/SheetError.h"

#include <algorithm>

namespace {

sheet::io::xls::FormulaLinks sampleLinks()
{
    using sheet::io::xls::FormulaLinks;
    FormulaLinks links;
    links.sheetNames = {"Sheet1", "My Sheet", "Data"};
    links.books.push_back({FormulaLinks::BookKind::Self, {}});
    links.books.push_back({FormulaLinks::BookKind::AddIn, {"EDATE", "NETWORKDAYS"}});
    links.xti.push_back({0, 0, 0});
    links.xti.push_back({0, 1, 2});
    links.xti.push_back({1, -2, -2});
    links.xti.push_back({0, -1, -1});
    links.names.push_back({"_xlfn.IFERROR", true});
    links.names.push_back({"Print_Area", false});
    return links;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace sheet::io::xls;
    if (size < 4)
        return 0;
    // First byte: dialect; then the length of the tokens (u16); the rest is the extra data.
    const bool biff5 = data[0] & 1;
    const std::size_t body = size - 3;
    const std::size_t split = std::min<std::size_t>(std::size_t(data[1] | (data[2] << 8)), body);
    const ByteSpan rgce(data + 3, split);
    const ByteSpan extra(data + 3 + split, body - split);
    const FormulaLinks links = sampleLinks();
    std::string text;
    try {
        text = decompileFormula(rgce, extra, 300, 7, links, {biff5, 1252});
    } catch (const FormulaUnsupported&) {
        return 0;
    } catch (const sheet::SheetError&) {
        return 0;
    }
    FormulaLinks again = sampleLinks();
    try {
        const CompiledFormula c = compileFormula(text, again);
        decompileFormula(c.tokens, c.extra, 0, 0, again);
    } catch (const FormulaUnsupported&) {
    }
    return 0;
}
