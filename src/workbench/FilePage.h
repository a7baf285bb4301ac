#pragma once

#include <QStringList>
#include <QWidget>

class QGroupBox;
class QListWidget;
class QProgressBar;
class QLineEdit;
class QMimeData;

namespace platform {
struct Services;
}

namespace workbench {

class SourceFiles;

// Page 0, "选择文件": the frame Frame5 with the source-file list List1 (sourceFiles), its buttons
// and the count line Text3. Adding files ends by reading the first workbook's sheet names into the
// lists of other pages, which the main window hands over with setLinkedLists().
class FilePage : public QWidget {
    Q_OBJECT
public:
    // `parent` is the tab page; Frame5 is placed on it at its twips position.
    FilePage(platform::Services& services, QWidget* parent);
    ~FilePage() override;

    // Lists of other pages that adding or clearing files fills or empties (any may be null).
    struct LinkedLists {
        QListWidget* List2 = nullptr;        // chain page: firstBookSheets
        QListWidget* caiwu0 = nullptr;       // sum panel: firstBookSheets
        QListWidget* sheetchoose = nullptr;  // chain page: chosenSheets
        QListWidget* biaotoulist = nullptr;
        QListWidget* biaoweilist = nullptr;
        QProgressBar* pBar1 = nullptr;       // chain page progress bar
    };
    void setLinkedLists(const LinkedLists& lists);

    QGroupBox* Frame5() const;
    QListWidget* List1() const;
    QLineEdit* Text3() const;

    SourceFiles& sourceFiles() const;

    // The add paths; each ends by ticking every row and running mmmfile().
    void replaceByPickedFiles();                    // Command10 "选择文件"
    void appendFolderTree();                        // Command11 "选择目录"
    void appendDropped(const QStringList& paths);   // files and folders dropped on List1
    // Work folders, the workbook check of every row, the first workbook's sheet names, the count
    // line. Stops quietly, leaving what it did, when the first workbook cannot be read.
    void mmmfile();

    void moveCurrentRow(int step);                  // up "上移" (-1), down "下移" (+1)
    void clearFiles();                              // Command12 "清空"
    void showTickedCount();                         // the count line after a click on List1

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Command10_Click();
    void Command11_Click();
    void up_Click();
    void down_Click();
    void Command12_Click();
    void List1_Click();
    void List1_OLEDragDrop(const QMimeData& data);
    void showRowLimitReached();

    struct Private;
    Private* d;
};

} // namespace workbench
