/*
 * Builds the file-selection page: a group box holds a checkable path list kept by SourceFiles,
 * five buttons and a count line. Files come in three ways: an open dialog that replaces the list,
 * a folder walk that appends .xls then .csv finds, and drag and drop that appends paths and walks
 * any folder among them. Each way then ticks all rows and calls mmmfile. mmmfile keeps only
 * workbooks and fills the linked lists with the sheet names of the first one. The linked lists
 * come from setLinkedLists and are skipped while null.
 */
#include "workbench/FilePage.h"

#include "platform/Services.h"
#include "sheet/io/WorkbookIO.h"
#include "workbench/FindFiles.h"
#include "workbench/SourceFiles.h"
#include "workbench/WorkFolders.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include <exception>
#include <memory>
#include <string_view>

namespace workbench {

namespace {

// 15 twips per pixel, so 1815 twips become 121 px.
int px(int twips)
{
    return qRound(twips / 15.0);
}

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

const QString openFilter = QStringLiteral("EXCEL文件（*.xlsx,;*.xls;*.XLSX;*.XLS)|*.xlsx;*.xls;*.XLSX;*.XLS");
constexpr int openMaxLength = 32000;
constexpr int startExtent = 1500;
constexpr int folderWalkExtent = 1000;

bool endsWithSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator());
}

// The open dialog's answer: nothing, one full path, or a folder followed by the picked names.
QStringList pickedPaths(const QString& answer)
{
    if (answer.isEmpty())
        return {};
    const QStringList parts = answer.split(QChar(0));
    if (parts.size() == 1)
        return parts;
    const QString& folder = parts.front();
    // A root such as "/" (C:\ on Windows) already ends with its separator.
    const QString prefix = endsWithSeparator(folder) ? folder : folder + QDir::separator();
    QStringList paths;
    paths.reserve(parts.size() - 1);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& name = parts[i];
        if (name.isEmpty())
            continue;
        // A dialog that lets picks come from several folders gives those as full paths.
        paths.append(QDir::isAbsolutePath(name) ? name : prefix + name);
    }
    return paths;
}

// A row that does not end in a dot and three characters is taken for a folder.
bool looksLikeFolder(const QString& path)
{
    // "book.xls" has a dot four from the end and counts as a file, while "C:\in" and any path
    // under 4 characters count as folders.
    return !path.isEmpty() && (path.size() < 4 || path.at(path.size() - 4) != QLatin1Char('.'));
}

void fillUnticked(QListWidget* list, const QStringList& names)
{
    // Linked lists may be unset, and a null one is left alone.
    if (!list)
        return;
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        list->addItem(item);
    }
}

// A list box without a highlighted row has no current row, and taking the focus changes
// nothing: the item view would otherwise make its first row current, unhighlighted, on focus.
class SourceList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        if (currentIndex().isValid()) {
            QListWidget::focusInEvent(event);
            return;
        }
        {
            // Blocking the selection model keeps the focus change from reaching List1_Click
            // through currentRowChanged. Any current row the view sets is then undone without
            // selecting anything.
            const QSignalBlocker quiet(selectionModel());
            QListWidget::focusInEvent(event);
            if (currentIndex().isValid())
                selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
        // Repaints so the focus frame drawn by the view is current.
        viewport()->update();
    }
};

// Shows the wait cursor for its lifetime and restores it on scope exit, including when the walk
// throws.
class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace

struct FilePage::Private {
    platform::Services& services;
    QGroupBox* Frame5 = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* Command10 = nullptr;
    QPushButton* Command11 = nullptr;
    QPushButton* up = nullptr;
    QPushButton* down = nullptr;
    QPushButton* Command12 = nullptr;
    QLineEdit* Text3 = nullptr;
    std::unique_ptr<SourceFiles> files;
    LinkedLists linked;

    explicit Private(platform::Services& s) : services(s) {}

    // Appends what a walk of `folder` finds; false when the row limit stopped it.
    bool appendWalk(const QString& folder, std::string_view pattern)
    {
        QStringList found;
        // room is how many more rows the list can take. The callback asks the walk to stop once
        // that many workbooks are found, and rows that are not workbooks neither count nor stop
        // it. With room 2 and finds a.xls, notes.txt, b.xls and c.xls, a and b are kept and the
        // walk is stopped at c.
        const int room = files->room();
        const bool complete = FindFilesAPI(SourceFiles::toFsPath(folder), pattern,
                                           [&](const std::filesystem::path& path) {
            QString text = SourceFiles::fromFsPath(path);
            // mmmfile drops such rows again; they must not use up the room of the list.
            if (!SourceFiles::isWorkbookPath(text))
                return true;
            if (found.size() >= room)
                return false;
            found.append(std::move(text));
            return true;
        });
        files->append(found);
        return complete;
    }

    QPushButton* makeButton(const char* name, const QString& caption, const QRect& place)
    {
        // Buttons are children of the frame, so their places count from its corner.
        auto* button = new QPushButton(caption, Frame5);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(place);
        return button;
    }
};

FilePage::FilePage(platform::Services& services, QWidget* parent)
    : QWidget(parent), d(new Private(services))
{
    setObjectName(QStringLiteral("FilePage"));
    // 12855 by 6855 twips, about 857 by 457 pixels.
    setGeometry(twipsRect(0, 0, 12855, 6855));

    d->Frame5 = new QGroupBox(QStringLiteral("选择文件"), this);
    d->Frame5->setObjectName(QStringLiteral("Frame5"));
    d->Frame5->setGeometry(twipsRect(240, 480, 12375, 6255));

    d->Command10 = d->makeButton("Command10", QStringLiteral("选择文件"), twipsRect(10440, 360, 1815, 615));
    d->Command11 = d->makeButton("Command11", QStringLiteral("选择目录"), twipsRect(10440, 960, 1815, 615));
    d->up = d->makeButton("up", QStringLiteral("上移"), twipsRect(10440, 1560, 1815, 615));
    d->down = d->makeButton("down", QStringLiteral("下移"), twipsRect(10440, 2160, 1815, 615));
    d->Command12 = d->makeButton("Command12", QStringLiteral("清空"), twipsRect(10440, 2760, 1815, 615));

    d->Text3 = new QLineEdit(d->Frame5);
    d->Text3->setObjectName(QStringLiteral("Text3"));
    d->Text3->setGeometry(twipsRect(120, 5640, 10335, 495));
    QPalette buttonFace = d->Text3->palette();
    // Gives the line edit the button face colour, so it reads as a label rather than an input.
    buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
    d->Text3->setPalette(buttonFace);

    d->List1 = new SourceList(d->Frame5);
    d->List1->setObjectName(QStringLiteral("List1"));
    d->List1->setGeometry(twipsRect(120, 360, 10335, 5205));
    QFont listFont = d->List1->font();
    listFont.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QApplication::font().family()});
    listFont.setPointSizeF(9.75);
    d->List1->setFont(listFont);
    // Drops land on the viewport, and the page's filter handles them there.
    d->List1->setAcceptDrops(true);
    d->List1->viewport()->setAcceptDrops(true);
    d->List1->viewport()->installEventFilter(this);
    d->files = std::make_unique<SourceFiles>(d->List1);
    d->files->setHorizontalExtent(startExtent);
    // The list covers whatever else is put into the frame, now or later.
    d->List1->raise();
    // Watching the frame's child events lets the list be raised again whenever a child is added.
    d->Frame5->installEventFilter(this);

    connect(d->Command10, &QPushButton::clicked, this, &FilePage::Command10_Click);
    connect(d->Command11, &QPushButton::clicked, this, &FilePage::Command11_Click);
    connect(d->up, &QPushButton::clicked, this, &FilePage::up_Click);
    connect(d->down, &QPushButton::clicked, this, &FilePage::down_Click);
    connect(d->Command12, &QPushButton::clicked, this, &FilePage::Command12_Click);
    // Programmatic changes to the list block its signals, so these stand for the user's clicks,
    // check-box toggles and keyboard moves.
    connect(d->List1, &QListWidget::clicked, this, &FilePage::List1_Click);
    connect(d->List1, &QListWidget::itemChanged, this, &FilePage::List1_Click);
    connect(d->List1, &QListWidget::currentRowChanged, this, &FilePage::List1_Click);
}

// d is a raw pointer owned by the page and deleted only here.
FilePage::~FilePage()
{
    delete d;
}

void FilePage::setLinkedLists(const LinkedLists& lists)
{
    d->linked = lists;
}

QGroupBox* FilePage::Frame5() const
{
    return d->Frame5;
}

QListWidget* FilePage::List1() const
{
    return d->List1;
}

QLineEdit* FilePage::Text3() const
{
    return d->Text3;
}

SourceFiles& FilePage::sourceFiles() const
{
    return *d->files;
}

bool FilePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->Frame5) {
        // ChildPolished is included because a child added before it is shown is only laid out
        // then; the list itself is ignored.
        if ((event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            && static_cast<QChildEvent*>(event)->child() != d->List1)
            d->List1->raise();
        // The frame's own handling of its events always goes on.
        return false;
    }
    if (watched == d->List1->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            // A press on a row's check box makes that row current too, as a press on its text
            // does; otherwise "上移" and "下移" would move some other row.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                const int row = d->List1->indexAt(mouse->position().toPoint()).row();
                // Checking against the current row avoids resetting it, and the signal it sends,
                // on a press on the row that is already current.
                if (row >= 0 && row != d->files->currentRow())
                    d->List1->setCurrentRow(row);
            }
            // Returning false lets the list still toggle the box or select the row.
            return false;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // Only drags that carry URLs are taken; others go to the list as usual.
            if (!drop->mimeData() || !drop->mimeData()->hasUrls())
                return false;
            // Never accept a move: the dragging program would delete its files.
            if (drop->possibleActions() & Qt::CopyAction)
                drop->setDropAction(Qt::CopyAction);
            else if (drop->possibleActions() & Qt::LinkAction)
                drop->setDropAction(Qt::LinkAction);
            else
                return false;
            // Accepting enter and move events shows the drop as allowed; only the drop itself
            // imports paths.
            drop->accept();
            if (event->type() == QEvent::Drop)
                List1_OLEDragDrop(*drop->mimeData());
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FilePage::Command10_Click()
{
    replaceByPickedFiles();
}

void FilePage::Command11_Click()
{
    appendFolderTree();
}

void FilePage::up_Click()
{
    moveCurrentRow(-1);
}

void FilePage::down_Click()
{
    moveCurrentRow(+1);
}

void FilePage::Command12_Click()
{
    clearFiles();
}

void FilePage::List1_Click()
{
    showTickedCount();
}

void FilePage::List1_OLEDragDrop(const QMimeData& data)
{
    QStringList paths;
    // Non-local URLs are ignored, and paths get the platform's native separators.
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
    }
    appendDropped(paths);
}

void FilePage::replaceByPickedFiles()
{
    // The list is cleared before the dialog, so cancelling it leaves the list empty.
    d->files->clear();
    const QString answer = d->services.dialogs.openFileNames(window(), openFilter, openMaxLength);
    // append returns how many paths did not fit; 0 means all were taken.
    const bool complete = d->files->append(pickedPaths(answer)) == 0;
    d->files->tickAll();
    if (!complete)
        showRowLimitReached();
    mmmfile();
}

void FilePage::appendFolderTree()
{
    const QString folder = StripNulls(d->services.dialogs.browseForFolder(window(), QString()));
    if (folder.isEmpty()) {
        d->services.messages.show(window(), QStringLiteral("请选择目录"));
        return;
    }
    bool complete = false;
    {
        // The wait cursor is shown only while the .xls walk runs.
        const BusyPointer busy;
        complete = d->appendWalk(folder, "*.xls");
    }
    // The .csv walk runs only if the .xls walk was not stopped by the row limit.
    if (complete)
        complete = d->appendWalk(folder, "*.csv");
    d->files->setHorizontalExtent(folderWalkExtent);
    d->files->tickAll();
    if (!complete)
        showRowLimitReached();
    mmmfile();
}

void FilePage::appendDropped(const QStringList& paths)
{
    bool complete = d->files->append(paths) == 0;
    // Bottom-up over the rows there are now; rows the walks append are not visited.
    for (int row = d->files->count() - 1; row >= 0 && complete; --row) {
        const QString path = d->files->path(row);
        if (looksLikeFolder(path))
            complete = d->appendWalk(path, "*.xls");
    }
    d->files->tickAll();
    if (!complete)
        showRowLimitReached();
    mmmfile();
}

void FilePage::mmmfile()
{
    // Both sheet-name lists are emptied first, so they stay empty when no workbook remains or the
    // first cannot be read.
    if (d->linked.caiwu0)
        d->linked.caiwu0->clear();
    WorkFolders::ensure(d->services.paths);
    if (d->linked.List2)
        d->linked.List2->clear();
    // Rows that are not workbooks are dropped here, after every way of adding has appended them.
    d->files->keepWorkbooks();
    if (d->files->count() == 0)
        return;

    QStringList names;
    try {
        // Only the first workbook in the list is opened; its sheet names stand for all files.
        for (const std::string& name : sheet::io::readWorksheetNames(SourceFiles::toFsPath(d->files->path(0))))
            names.append(QString::fromStdString(name));
    } catch (const std::exception&) {
        // The first workbook cannot be opened or read: stop here, without a message.
        return;
    }
    fillUnticked(d->linked.List2, names);
    fillUnticked(d->linked.caiwu0, names);
    // Shows the total row count here, whereas showTickedCount shows the ticked count.
    d->Text3->setText(QStringLiteral("共选择-%1-文件").arg(d->files->count()));
}

void FilePage::moveCurrentRow(int step)
{
    // The count is refreshed only when moveCurrent reports that a row was moved.
    if (d->files->moveCurrent(step))
        showTickedCount();
}

void FilePage::clearFiles()
{
    d->files->clear();
    // Clears four linked lists and resets the progress bar; caiwu0 and the count line are left as
    // they are.
    for (QListWidget* list : {d->linked.List2, d->linked.sheetchoose, d->linked.biaotoulist,
                              d->linked.biaoweilist}) {
        if (list)
            list->clear();
    }
    if (d->linked.pBar1)
        d->linked.pBar1->setValue(0);
}

void FilePage::showTickedCount()
{
    d->Text3->setText(QStringLiteral("共选择-%1-文件").arg(d->files->tickedCount()));
}

void FilePage::showRowLimitReached()
{
    // Names the list's capacity, SourceFiles::maxRows, in the warning.
    d->services.messages.show(window(),
        QStringLiteral("列表最多容纳%1个文件，已满；其余文件没有加入。").arg(SourceFiles::maxRows),
        QString(), platform::MessageBoxes::Icon::Warning);
}

} // namespace workbench
