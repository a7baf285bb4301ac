#pragma once

#include <QWidget>

class QGroupBox;
class QListWidget;
class QProgressBar;
class QLineEdit;

namespace platform {
struct Services;
}

namespace workbench {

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

private:
    struct Private;
    Private* d;
};

} // namespace workbench
