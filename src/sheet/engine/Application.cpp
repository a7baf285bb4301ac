#include "sheet/engine/Application.h"

#include "sheet/engine/CopyBuffer.h"
#include "sheet/engine/Range.h"
#include "sheet/engine/TableRemap.h"
#include "sheet/formula/eval/WorkbookEvaluator.h"
#include "sheet/io/WorkbookIO.h"
#include "sheet/model/SheetError.h"

#include <algorithm>
#include <new>

namespace sheet {

Application::Application() : m_copyBuffer(std::make_unique<CopyBuffer>()) {}

Application::~Application() = default;

void Application::setCutCopyMode(bool on)
{
    if (!on)
        clearCopyBuffer();
}

void Application::clearCopyBuffer() { m_copyBuffer->clear(); }

long Application::CountA(const Range& range) const
{
    range.worksheet().requireOpen();
    return long(range.worksheet().countNonBlank(range.rect()));
}

void Application::Quit()
{
    while (!m_books.empty())
        m_books.back()->Close(false);
    clearCopyBuffer();
    m_visible = false;
    m_quit = true;
}

Workbook& Application::newWorkbook(FileFormat format)
{
    auto book = std::make_unique<Workbook>(m_tables, format);
    book->appendSheet("Sheet1");
    return adopt(std::move(book));
}

Workbook& Application::adopt(std::unique_ptr<Workbook> book)
{
    if (!book)
        throw SheetError(ErrorKind::InvalidArgument, "No workbook was given.");
    if (&book->tables() != &m_tables)
        throw SheetError(ErrorKind::InvalidArgument, "The workbook was made for another spreadsheet application.");
    if (m_quit)
        throw SheetError(ErrorKind::NotOpen, "The spreadsheet application has been quit.");
    book->application = this;
    if (book->sheetCount() > 0 && book->activeSheet >= book->sheetCount())
        book->activeSheet = 0;
    m_books.push_back(std::move(book));
    m_active = m_books.back().get();
    return *m_active;
}

void Application::closeWorkbook(Workbook& book)
{
    auto it = std::find_if(m_books.begin(), m_books.end(), [&](const auto& b) { return b.get() == &book; });
    if (it == m_books.end())
        return;
    m_closed.push_back(std::move(*it));
    m_books.erase(it);
    if (m_active == &book)
        m_active = m_books.empty() ? nullptr : m_books.back().get();
}

Workbook& WorkbookCollection::Open(const std::filesystem::path& path, bool /*updateLinks*/)
{
    // Links are never updated: the cached values of external references are what the file holds.
    if (m_app->m_quit)
        throw SheetError(ErrorKind::NotOpen, "The spreadsheet application has been quit.", path.string());
    return Open(load(path));
}

LoadedWorkbook WorkbookCollection::load(const std::filesystem::path& path)
{
    LoadedWorkbook loaded;
    try {
        loaded.tables = std::make_unique<SharedTables>();
        loaded.book = io::readWorkbook(path, *loaded.tables);
        if (loaded.book)
            formula::eval::computeMissingResults(*loaded.book);
    } catch (const SheetError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw SheetError(ErrorKind::LimitExceeded, "The workbook is too large to be opened.", path.string());
    } catch (const std::exception& e) {
        throw SheetError(ErrorKind::Damaged, std::string("The workbook cannot be read: ") + e.what(), path.string());
    }
    if (!loaded.book || loaded.book->sheetCount() == 0)
        throw SheetError(ErrorKind::Damaged, "The workbook holds no worksheet.", path.string());
    if (loaded.book->path().empty())
        loaded.book->setPath(path);
    return loaded;
}

Workbook& WorkbookCollection::Open(LoadedWorkbook loaded)
{
    if (!loaded.book)
        throw SheetError(ErrorKind::InvalidArgument, "No workbook was given.");
    if (m_app->m_quit)
        throw SheetError(ErrorKind::NotOpen, "The spreadsheet application has been quit.", loaded.book->path().string());
    try {
        TableRemap::moveBook(*loaded.book, m_app->tables());
    } catch (const std::bad_alloc&) {
        throw SheetError(ErrorKind::LimitExceeded, "The workbook is too large to be opened.", loaded.book->path().string());
    }
    return m_app->adopt(std::move(loaded.book));
}

long WorkbookCollection::count() const { return long(m_app->m_books.size()); }

Workbook& WorkbookCollection::item(long position1)
{
    if (position1 < 1 || std::size_t(position1) > m_app->m_books.size())
        throw SheetError(ErrorKind::InvalidArgument, "There is no open workbook at position " + std::to_string(position1) + ".");
    return *m_app->m_books[std::size_t(position1 - 1)];
}

} // namespace sheet
