#pragma once

#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace sheet {

class Application;
class CopyBuffer;
class Range;

// A workbook read from its file into tables of its own, not yet open in any application.
struct LoadedWorkbook {
    std::unique_ptr<SharedTables> tables;
    std::unique_ptr<Workbook> book;   // uses *tables
};

// app.Workbooks(): the open workbooks.
class WorkbookCollection {
public:
    explicit WorkbookCollection(Application& app) : m_app(&app) {}
    // Opens a workbook read-only into memory: links are never updated and nothing prompts.
    // Throws SheetError (NotFound, NotAWorkbook, Damaged, Encrypted, Unsupported, ...).
    // The same as Open(load(path)).
    Workbook& Open(const std::filesystem::path& path, bool updateLinks = false);
    // The reading half of Open: reads the file and computes the formula results it lacks, into
    // tables of its own. Touches no application, so it may run on any thread. Throws as Open.
    static LoadedWorkbook load(const std::filesystem::path& path);
    // The other half: the workbook's texts and formats move into the application's tables and
    // it opens there.
    Workbook& Open(LoadedWorkbook loaded);
    long count() const;
    Workbook& item(long position1);
private:
    Application* m_app;
};

// The in-process spreadsheet application the merges drive, member by member.
class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    SharedTables& tables() { return m_tables; }

    bool Visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    WorkbookCollection& Workbooks() { return m_workbooks; }
    void setCutCopyMode(bool on);   // false ends copy mode: the copy buffer is emptied
    // Nothing here ever prompts; the flag is kept for callers that set it and read it back.
    void setAskToUpdateLinks(bool ask) { m_askToUpdateLinks = ask; }
    bool AskToUpdateLinks() const { return m_askToUpdateLinks; }
    // WorksheetFunction.CountA over a range (the merges pass one row).
    long CountA(const Range& range) const;
    void Quit();                    // closes every workbook without saving; Open then throws NotOpen

    // A new workbook (not on disk) in the given format, holding one empty sheet "Sheet1"; it
    // becomes the active workbook.
    Workbook& newWorkbook(FileFormat format);
    Workbook* activeWorkbook() const { return m_active; }
    void setActiveWorkbook(Workbook* book) { m_active = book; }
    void closeWorkbook(Workbook& book);   // Workbook::Close calls this

    CopyBuffer& copyBuffer() { return *m_copyBuffer; }
    void clearCopyBuffer();

    // Takes in a workbook made elsewhere (same tables); it becomes the active one.
    Workbook& adopt(std::unique_ptr<Workbook> book);

private:
    friend class WorkbookCollection;
    SharedTables m_tables;
    WorkbookCollection m_workbooks{*this};
    std::vector<std::unique_ptr<Workbook>> m_books;
    // Closed workbooks stay allocated, emptied, so stale references fail with NotOpen.
    std::vector<std::unique_ptr<Workbook>> m_closed;
    Workbook* m_active = nullptr;
    std::unique_ptr<CopyBuffer> m_copyBuffer;
    bool m_visible = false;
    bool m_askToUpdateLinks = true;
    bool m_quit = false;
};

} // namespace sheet
