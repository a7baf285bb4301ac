#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>

class QListWidget;

namespace workbench {

// sourceFiles: the rows of List1, one path and one tick each, in order, duplicates allowed.
// Bulk changes reach the view as one model update, so thousands of rows cost linear time, and
// none of them emits List1's own signals (those stand for the user's clicks).
class SourceFiles {
public:
    // List positions are 16-bit signed numbers in the original list box.
    static constexpr int maxRows = 32767;

    // Does not take ownership; sets up `list` as a check-box list with a fixed scrollable width.
    explicit SourceFiles(QListWidget* list);

    int count() const;
    QString path(int row) const;
    bool ticked(int row) const;
    int tickedCount() const;
    // The highlighted row; -1 when no row is highlighted.
    int currentRow() const;
    int room() const { return maxRows - count(); }

    // Appends unticked rows after the last one; returns how many paths did not fit below maxRows.
    int append(const QStringList& paths);
    void clear();
    void tickAll();
    // Ticks every row and removes the rows whose path is no workbook's, keeping the current row
    // when it stays.
    void keepWorkbooks();
    // Moves the current row `step` places (-1 up, +1 down), ticks it and keeps it current.
    // Returns false, changing nothing, without a current row or at the end of the list.
    bool moveCurrent(int step);

    // The width, in pixels, that the list scrolls sideways over.
    void setHorizontalExtent(int pixels);
    int horizontalExtent() const;

    // A workbook's path contains ".xls" or ".XLS" (which covers ".xlsx" and ".XLSX").
    static bool isWorkbookPath(const QString& path);

    static std::filesystem::path toFsPath(const QString& text);
    static QString fromFsPath(const std::filesystem::path& path);

private:
    void setTicks(int first, int last, bool ticked);

    class RowDelegate;
    QListWidget* m_list;
    RowDelegate* m_delegate;
};

} // namespace workbench
