/*
 * Holds the state one merge run shares: the host, the environment, the source rows, the engine,
 * the result workbook, the current source, the read-ahead and the statistics. A run calls
 * makeResultFile, then startEngine, then for each row showRowProgress, openSource, reportRow, any
 * pasteBlock calls and closeSource. It ends with emptyRowPass when wanted, then showClosingMessage
 * and handOver. The static helpers measure a sheet's filled rows and columns, cut a block from it
 * and test whether blocks fit below a result sheet's contents. writeResult runs at most once and
 * remembers its outcome for the later callers.
 */
#include "merge/RunFrame.h"

#include "merge/ResultFile.h"
#include "merge/SourceReadAhead.h"
#include "sheet/engine/Application.h"
#include "sheet/engine/Range.h"
#include "sheet/io/WorkbookIO.h"
#include "sheet/io/xlsx/XlsxWriter.h"
#include "sheet/model/Address.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/SheetName.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace merge {

namespace {

// Goes through UTF-16, so non-ASCII characters in the path are kept without a local 8-bit
// encoding.
std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// A row that was never stored counts as a row without values.
bool rowHasValue(const sheet::RowData* row)
{
    if (!row)
        return false;
    return std::any_of(row->cells.begin(), row->cells.end(), [](const sheet::Cell& c) { return c.hasContent(); });
}

// Counts the stored cells of every sheet for the statistics, including stored cells without
// content.
std::uint64_t cellCount(const sheet::Workbook& book)
{
    std::uint64_t cells = 0;
    for (std::size_t s = 0; s < book.sheetCount(); ++s) {
        const sheet::Worksheet& ws = book.sheet(s);
        for (const auto& stored : ws.storedRows())
            cells += stored.data.cells.size();
    }
    return cells;
}

// What the sources read ahead may hold in memory together, besides the one the run needs next.
constexpr std::size_t kReadAheadBytes = std::size_t(256) << 20;

QString reason(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// The rows are moved in. The host is held by reference and must outlive the frame.
RunFrame::RunFrame(MergeHost& host, const RunEnvironment& env, std::vector<SourceRow> rows)
    : m_host(host), m_env(env), m_rows(std::move(rows))
{
}

RunFrame::~RunFrame() = default;

bool RunFrame::makeResultFile()
{
    const ResultFile::Made made = ResultFile::file1000(m_rows, m_env);
    return takeResultFile(made.mergeBookPath, made.error);
}

bool RunFrame::takeResultFile(const QString& path, const QString& error)
{
    // An empty path is refused even when no error text came with it. The user then sees only the
    // closing line.
    if (!error.isEmpty() || path.isEmpty()) {
        m_host.showMessage(error + QStringLiteral("\n合并没有开始。"), {}, platform::MessageBoxes::Icon::Warning);
        return false;
    }
    m_mergeBookPath = path;
    return true;
}

// Each pass empties both the desktop clipboard and the engine's copy buffer. Before startEngine,
// and after handOver, only the desktop clipboard is cleared.
void RunFrame::wipeClipboard(int times)
{
    for (int k = 0; k < times; ++k) {
        m_host.clearClipboard();
        if (m_app)
            m_app->clearCopyBuffer();
    }
}

// On failure the engine and result pointer are dropped, so a later writeResult reports failure
// instead of touching a half-started engine. The main window is also restored here, so callers
// just return.
bool RunFrame::startEngine()
{
    const auto fail = [this](const QString& text) {
        m_app.reset();
        m_result = nullptr;
        m_host.showMessage(text + QStringLiteral("\n合并没有完成，请返回主界面重试。"), {},
                           platform::MessageBoxes::Icon::Critical);
        m_host.returnToMainWindow();
        return false;
    };
    try {
        m_app = std::make_unique<sheet::Application>();
    } catch (const std::exception& e) {
        return fail(QStringLiteral("无法启动表格引擎（") + reason(e) + QStringLiteral("）。"));
    }
    // These starting points feed mergeSeconds and runCpuSeconds in writeResult.
    m_engineStarted = RunStats::now();
    m_engineStartedCpu = RunStats::threadCpu();
    m_app->setVisible(false);
    try {
        m_result = &m_app->Workbooks().Open(fsPath(m_mergeBookPath), false);
    } catch (const std::exception& e) {
        return fail(QStringLiteral("无法打开合并结果文件：") + m_mergeBookPath + QStringLiteral("（") + reason(e)
                    + QStringLiteral("）。"));
    }
    return true;
}

void RunFrame::clearResultSheets()
{
    long count = 0;
    skipOnError([&] { count = m_result->worksheets().count(); });
    for (long j = 1; j <= count; ++j)
        skipOnError([&] { m_result->worksheets(j).cells().Clear(); });
}

void RunFrame::setRowCountOnBars()
{
    m_host.setProgressMaximum(rowCount());
}

void RunFrame::showRowProgress(int i)
{
    const int n = rowCount();
    m_host.setProgressValue(i + 1);
    m_host.setProgressCaption(progressText(i, n));
    m_host.setPageProgress(n, i + 1);
    m_host.keepResponsive();
}

// A positive setting is used as given. Zero falls back to the core count, and to at least 1
// because hardware_concurrency may report 0.
int RunFrame::readThreads() const
{
    if (m_env.readThreads > 0)
        return m_env.readThreads;
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// The first call with more than one thread plans a read-ahead of row i and every later ticked row.
// Rows outside that plan are read here on the run's thread, and that time is counted as read CPU.
sheet::LoadedWorkbook RunFrame::loadSource(int i)
{
    const int threads = readThreads();
    m_stats.readThreads = threads;
    if (threads > 1 && !m_readAhead) {
        // Every ticked row from here on, in the order the run opens them.
        std::vector<std::filesystem::path> paths;
        for (int r = i; r < rowCount(); ++r)
            if (row(r).ticked || r == i) {
                m_readAheadRows.push_back(r);
                paths.push_back(fsPath(row(r).path));
            }
        m_readAhead = std::make_unique<SourceReadAhead>(std::move(paths), threads, kReadAheadBytes);
    }
    // The plan is ascending, so a binary search finds the row's place. With plan rows {2, 4, 5}
    // and i = 4, index 1 is taken.
    const auto planned = std::lower_bound(m_readAheadRows.begin(), m_readAheadRows.end(), i);
    if (!m_readAhead || planned == m_readAheadRows.end() || *planned != i) {
        // The time counts even when the read throws.
        struct Count {
            RunStats& stats;
            double started = RunStats::threadCpu();
            ~Count() { stats.readCpuSeconds += RunStats::threadCpu() - started; }
        } count{m_stats};
        return sheet::WorkbookCollection::load(fsPath(row(i).path));
    }
    SourceReadAhead::Taken taken =
        m_readAhead->take(std::size_t(planned - m_readAheadRows.begin()), [this] { m_host.keepResponsive(); });
    m_stats.readCpuSeconds += taken.readSeconds;
    if (taken.error)
        std::rethrow_exception(taken.error);
    return std::move(taken.loaded);
}

// Returns null on any std::exception and keeps its text as the failure reason. A SheetError adds
// its location in parentheses. readSeconds includes reads that failed.
sheet::Workbook* RunFrame::openSource(int i)
{
    m_source = nullptr;
    m_failureReason.clear();
    const double started = RunStats::now();
    try {
        m_source = &m_app->Workbooks().Open(loadSource(i));
        m_stats.sourceCells += cellCount(*m_source);
    } catch (const sheet::SheetError& e) {
        m_source = nullptr;
        // The location is appended only when the error has one.
        m_failureReason = QString::fromStdString(e.where().empty() ? std::string(e.what())
                                                                    : std::string(e.what()) + " (" + e.where() + ")");
    } catch (const std::exception& e) {
        m_source = nullptr;
        m_failureReason = QString::fromStdString(e.what());
    }
    m_stats.readSeconds += RunStats::now() - started;
    return m_source;
}

void RunFrame::setCutCopyMode(bool on)
{
    skipOnError([&] { m_app->setCutCopyMode(on); });
}

void RunFrame::closeSource()
{
    if (!m_source)
        return;
    skipOnError([&] { m_source->Close(false); });
    m_source = nullptr;
}

void RunFrame::reportRow(int i, bool ok)
{
    m_host.addReportLine(reportLine(row(i).path, ok));
    if (!ok && !m_failureReason.isEmpty())
        m_host.reportFailureReason(m_failureReason);
    m_host.selectReportLine(i);
}

// Sheets "A" and "Bc" give "//A//Bc//".
QString RunFrame::joinedSheetNames(const sheet::Workbook& book)
{
    QString joined = QStringLiteral("//");
    for (std::size_t j = 0; j < book.sheetCount(); ++j)
        joined += QString::fromStdString(book.sheet(j).name()) + QStringLiteral("//");
    return joined;
}

// A book with no sheets gives "//", length 2, which is more than 0, so it passes.
bool RunFrame::outcomeTest(const sheet::Workbook* book)
{
    if (!book)
        return false;
    // Every sheet name has at least one character, so this holds exactly when the names were read.
    return joinedSheetNames(*book).size() > 2 * qsizetype(book->sheetCount());
}

QString RunFrame::reportLine(const QString& path, bool ok)
{
    return path + (ok ? QStringLiteral("--------合并OK") : QStringLiteral("--------不成功，需重新合并"));
}

// Row 0 of 5 gives a caption counting "1/5".
QString RunFrame::progressText(int i, int n)
{
    return QStringLiteral("进度：（") + QString::number(i + 1) + QLatin1Char('/') + QString::number(n)
           + QStringLiteral("）");
}

// Only ".xlsx" and ".XLSX" are recognised; mixed case counts as .xls.
long RunFrame::gridRows(const QString& path)
{
    const bool xlsx = path.contains(QLatin1String(".xlsx")) || path.contains(QLatin1String(".XLSX"));
    return xlsx ? long(sheet::kXlsxGrid.rows) : long(sheet::kXlsGrid.rows);
}

// Returns the 1-based number of the last row with content. A sheet with no values gives 1, not 0,
// so its block still covers row 1.
long RunFrame::FindLastRow(const sheet::Worksheet& sheet)
{
    for (sheet::RowIndex r = sheet.rowCount(); r > 0; --r)
        if (rowHasValue(sheet.row(r - 1)))
            return long(r);
    return 1;
}

// A merged area counts as used: in the spreadsheet application its covered cells carry the
// merge's formatting, but files written by other programs often leave them out, and a block that
// cuts through a merge would lose it (a title merged across A1:D1 above two filled columns).
long RunFrame::usedWidth(const sheet::Worksheet& sheet)
{
    // Last used column plus one, at least 1, and widened to the right edge of any merged area.
    sheet::CellRect used;
    long width = sheet.usedRect(used) ? long(used.lastCol) + 1 : 1;
    for (const sheet::CellRect& m : sheet.merges())
        width = std::max(width, long(m.lastCol) + 1);
    return width;
}

// A used area ending at 0-based row 9 (row 10) gives 11. Merged areas can push this lower, and an
// empty sheet without merges gives 1.
long RunFrame::firstFreeRow(const sheet::Worksheet& sheet)
{
    sheet::CellRect used;
    long free = sheet.usedRect(used) ? long(used.lastRow) + 2 : 1;
    for (const sheet::CellRect& m : sheet.merges())
        free = std::max(free, long(m.lastRow) + 2);
    return free;
}

// First starts at row 1 and Last ends at the last filled row L; the other kinds drop the header or
// footer rows. With L = 20, 2 header rows and 3 footer rows, a Middle block runs from row 3 to row
// 17. It ends in the last used column. When the counts swallow every row, no block is returned.
std::optional<RunFrame::Block> RunFrame::blockOf(sheet::Worksheet& ws, BlockKind kind, long headerRows,
                                                 long footerRows)
{
    const long L = FindLastRow(ws);
    Block block;
    block.sheet = &ws;
    block.columns = usedWidth(ws);
    block.firstRow = kind == BlockKind::First ? 1 : headerRows + 1;
    block.lastRow = kind == BlockKind::Last ? L : L - footerRows;
    if (block.lastRow < block.firstRow)
        return std::nullopt;
    block.range = QStringLiteral("A") + QString::number(block.firstRow) + QLatin1Char(':')
                  + QString::fromStdString(sheet::cellAddressText(sheet::RowIndex(block.lastRow - 1),
                                                                  sheet::ColIndex(block.columns - 1), true, true));
    return block;
}

// With data through row 100, firstFreeRow is 101, so 100 plus the new rows must stay within the
// grid's rows.
bool RunFrame::fitsBelow(const sheet::Worksheet& target, long rows, long columns)
{
    const sheet::GridLimits grid = target.grid();
    return firstFreeRow(target) - 1 + rows <= long(grid.rows) && columns <= long(grid.cols);
}

// Checks only the cells inside the block's rows and columns. Formula length counts only for an
// .xlsx result that pastes formulas.
bool RunFrame::resultCanHold(const sheet::Worksheet& source, long firstRow, long lastRow, long columns,
                             bool valuesOnly) const
{
    namespace limits = sheet::io::xlsx;
    // Both formats hold 32,767 characters a cell; an .xls result writes a formula it cannot
    // store as its value, an .xlsx result refuses it.
    const bool formulasCount =
        !valuesOnly && QFileInfo(m_mergeBookPath).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0;
    const auto tooLong = [](const std::string& text, std::size_t limit) {
        // A UTF-16 length never exceeds the UTF-8 one, so most texts need no count.
        return text.size() > limit && sheet::utf16Length(text) > limit;
    };
    const sheet::StringPool& strings = source.tables().strings;
    // Rows past the stored ones hold no cells, so the scan stops at the stored row count.
    const long last = std::min(lastRow, long(source.rowCount()));
    for (long r = std::max(1L, firstRow); r <= last; ++r) {
        const sheet::RowData* row = source.row(sheet::RowIndex(r - 1));
        if (!row)
            continue;
        for (const sheet::Cell& c : row->cells) {
            if (long(c.col) >= columns)
                continue;
            if (c.valueType() == sheet::CellType::String && tooLong(strings.text(c.v.string), limits::kMaxCellText))
                return false;
            if (c.type == sheet::CellType::Formula && formulasCount
                && tooLong(source.formulaOf(c), limits::kMaxFormulaText))
                return false;
        }
    }
    return true;
}

// Selecting the anchor cell first is what makes the plain Paste land there.
void RunFrame::pasteBlock(sheet::Worksheet& source, const QString& blockRange, sheet::Worksheet& dest,
                          const QString& destCell, bool valuesOnly)
{
    const std::string block = blockRange.toStdString();
    const std::string anchor = destCell.toStdString();
    // Each step on its own: a failed copy must not paste what the buffer held before.
    skipOnError([&] { source.Activate(); });
    if (!skipOnError([&] { source.Range(block).Copy(); }))
        return;
    skipOnError([&] { dest.Activate(); });
    skipOnError([&] { dest.Range(anchor).Select(); });
    if (valuesOnly)
        skipOnError([&] { dest.Range(anchor).PasteSpecial(sheet::xlPasteValuesAndNumberFormats); });
    else
        skipOnError([&] { dest.Paste(); });
}

// Progress is updated about once per percent. With m = 1000 the step is 10, so updates come at
// rows 1000, 990 and so on, and always at row 1.
void RunFrame::emptyRowPass(sheet::Worksheet& sheet)
{
    m_host.setProgressCaption(QStringLiteral("分析空行..."));
    skipOnError([&] { sheet.Activate(); });
    skipOnError([&] { sheet.cells(1, 1).Select(); });
    const long m = firstFreeRow(sheet) - 1;
    // The host refuses a maximum below 1, so an empty sheet still sets 1.
    m_host.setProgressMaximum(int(std::max(1L, m)));
    m_host.keepResponsive();

    // Bottom-up as the rows would be deleted one by one; the deletion itself is one pass.
    std::vector<unsigned> empty;
    const long step = std::max(1L, m / 100);
    for (long r = m; r >= 1; --r) {
        if ((m - r) % step == 0 || r == 1) {
            m_host.setProgressValue(int(m - r));
            m_host.keepResponsive();
        }
        const auto row = sheet::RowIndex(r - 1);
        // Cells of an array formula count as filled even where the file stored no result.
        if (!rowHasValue(sheet.row(row))
            && (sheet.arrays().empty() || sheet.countNonBlank({row, 0, row, sheet.grid().cols - 1}) == 0))
            empty.push_back(unsigned(row));
    }
    deleteRows(sheet, empty);
}

// Indices arrive in descending order, as emptyRowPass collected them.
void RunFrame::deleteRows(sheet::Worksheet& sheet, const std::vector<unsigned>& rowsBottomUp)
{
    if (rowsBottomUp.empty())
        return;
    // One pass over the store; formulas that refer to moved rows follow them.
    skipOnError([&] { sheet.deleteRows(std::vector<sheet::RowIndex>(rowsBottomUp.begin(), rowsBottomUp.end())); });
}

// Only the first call writes; later calls return the remembered outcome. This lets both
// showClosingMessage and handOver call it. mergeSeconds is the wall time since the engine started
// minus the time spent reading.
bool RunFrame::writeResult()
{
    if (m_write != WriteState::NotYet)
        return m_write == WriteState::Written;
    if (!m_app || !m_result) {
        m_write = WriteState::Failed;
        return false;
    }
    m_stats.mergeSeconds = RunStats::now() - m_engineStarted - m_stats.readSeconds;
    m_stats.runCpuSeconds = RunStats::threadCpu() - m_engineStartedCpu;
    m_stats.resultCells = cellCount(*m_result);
    const double started = RunStats::now();

    // Written on a thread of its own so that the windows keep repainting meanwhile; this thread
    // touches nothing of the engine until the write has ended.
    m_host.setBusy(true);
    m_host.keepResponsive();
    QString failure;
    try {
        // The task captures the book pointer and path by value, so it reads no frame member while
        // it runs. A write exception comes out of get() into the catch below.
        std::future<void> written = std::async(std::launch::async, [book = m_result, path = fsPath(m_mergeBookPath)] {
            sheet::io::writeWorkbook(*book, path);
        });
        // Checks every 10 ms, keeping the windows repainting until the write ends.
        while (written.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            m_host.keepResponsive();
        written.get();
    } catch (const std::exception& e) {
        failure = reason(e);
        // An exception with empty text still has to count as a failure.
        if (failure.isEmpty())
            failure = QStringLiteral("未知错误");
    }
    m_host.setBusy(false);
    m_stats.writeSeconds = RunStats::now() - started;

    if (!failure.isEmpty()) {
        m_write = WriteState::Failed;
        m_host.showMessage(QStringLiteral("合并结果无法保存到：") + m_mergeBookPath + QStringLiteral("\n原因：") + failure,
                           {}, platform::MessageBoxes::Icon::Critical);
        return false;
    }
    m_write = WriteState::Written;
    // The host learns of the file only when the write succeeded.
    m_host.resultWritten(m_mergeBookPath);
    return true;
}

// A failed write has already shown its own message, so no closing message follows it.
void RunFrame::showClosingMessage()
{
    if (!writeResult())
        return;
    m_host.showMessage(QStringLiteral("文件已经合并完毕；点击 确定 打开合并的文件；请注意保存（方法同常规Excel使用）！"),
                       QStringLiteral("提示"), platform::MessageBoxes::Icon::Information);
}

// The engine and read-ahead are released whether or not the write succeeded. The desktop is asked
// to open the file only after a successful write.
bool RunFrame::handOver()
{
    const bool written = writeResult();
    // Nothing of the run stays in memory once the result is on disk.
    m_readAhead.reset();
    m_source = nullptr;
    m_result = nullptr;
    m_app.reset();
    if (written && !m_host.openResult(m_mergeBookPath))
        m_host.showMessage(QStringLiteral("没有找到可以打开合并结果的程序。合并结果已保存在：\n") + m_mergeBookPath
                               + QStringLiteral("\n请手动打开（报表窗口的“查看文件”打开它所在的文件夹）。"),
                           {}, platform::MessageBoxes::Icon::Warning);
    return written;
}

// Accepts only ASCII digits after trimming, so " 12 " gives 12, while "-1", "+3", an empty text
// and full-width digits give no value. Each step is capped, so long digit strings stay at
// 1000000000.
std::optional<long> RunFrame::parseRowCount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    long value = 0;
    for (const QChar ch : t) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
        // Counts past any grid all mean "more rows than there are"; keep them from overflowing.
        value = std::min(value * 10 + (ch.unicode() - '0'), 1000000000L);
    }
    return value;
}

// Leaves the parsed value, or none, in `value`. Returns a message only when the text is not a
// count.
std::optional<QString> RunFrame::checkedCount(const QString& text, const QString& what, std::optional<long>& value)
{
    value = parseRowCount(text);
    if (value)
        return std::nullopt;
    return what + QStringLiteral("“") + text + QStringLiteral("”不是0或正整数，请重新填写后再开始合并。");
}

} // namespace merge
