#include "workbench/SourceFiles.h"

#include <QFile>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace workbench {

// Gives every row the same width, the list's scrollable extent, as a list box's horizontal
// extent does; the row height stays the style's.
class SourceFiles::RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    int extent = 0;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (extent > 0)
            size.setWidth(extent);
        return size;
    }

    void changeExtent(int pixels)
    {
        extent = pixels;
        emit sizeHintChanged(QModelIndex());
    }
};

SourceFiles::SourceFiles(QListWidget* list)
    : m_list(list), m_delegate(new RowDelegate(list))
{
    m_list->setItemDelegate(m_delegate);
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The scrollable width is wider than the list, so its bar is always there, rows or not.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

int SourceFiles::count() const
{
    return m_list->count();
}

QString SourceFiles::path(int row) const
{
    const QListWidgetItem* item = m_list->item(row);
    return item ? item->text() : QString();
}

bool SourceFiles::ticked(int row) const
{
    const QListWidgetItem* item = m_list->item(row);
    return item && item->checkState() == Qt::Checked;
}

int SourceFiles::tickedCount() const
{
    int ticks = 0;
    for (int row = 0, rows = count(); row < rows; ++row)
        ticks += m_list->item(row)->checkState() == Qt::Checked ? 1 : 0;
    return ticks;
}

int SourceFiles::currentRow() const
{
    // Only a highlighted row is current: a row the view merely points at must not be moved.
    const QListWidgetItem* item = m_list->currentItem();
    return item && item->isSelected() ? m_list->row(item) : -1;
}

int SourceFiles::append(const QStringList& paths)
{
    const int fitting = int(std::min<qsizetype>(paths.size(), room()));
    if (fitting > 0) {
        const int first = count();
        const QSignalBlocker blocker(m_list);
        m_list->addItems(fitting == paths.size() ? paths : paths.mid(0, fitting));
        setTicks(first, first + fitting - 1, false);
    }
    return int(paths.size()) - fitting;
}

void SourceFiles::clear()
{
    const QSignalBlocker blocker(m_list);
    m_list->clear();
}

void SourceFiles::tickAll()
{
    if (count() > 0)
        setTicks(0, count() - 1, true);
}

void SourceFiles::keepWorkbooks()
{
    const int rows = count();
    const int current = currentRow();
    QStringList kept;
    kept.reserve(rows);
    int keptCurrent = -1;
    for (int row = 0; row < rows; ++row) {
        const QString text = path(row);
        if (!isWorkbookPath(text))
            continue;
        if (row == current)
            keptCurrent = int(kept.size());
        kept.append(text);
    }
    if (kept.size() < rows) {
        // Rebuilt in one go: removing scattered rows one by one is quadratic in a list box.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        append(kept);
        if (keptCurrent >= 0)
            m_list->setCurrentRow(keptCurrent);
    }
    tickAll();
}

bool SourceFiles::moveCurrent(int step)
{
    const int from = currentRow();
    const int to = from + step;
    if (from < 0 || to < 0 || to >= count())
        return false;
    const QSignalBlocker blocker(m_list);
    QListWidgetItem* item = m_list->takeItem(from);
    m_list->insertItem(to, item);
    item->setCheckState(Qt::Checked);
    m_list->setCurrentRow(to);
    return true;
}

void SourceFiles::setHorizontalExtent(int pixels)
{
    m_delegate->changeExtent(pixels);
}

int SourceFiles::horizontalExtent() const
{
    return m_delegate->extent;
}

bool SourceFiles::isWorkbookPath(const QString& path)
{
    return path.contains(QLatin1String(".xls")) || path.contains(QLatin1String(".XLS"));
}

std::filesystem::path SourceFiles::toFsPath(const QString& text)
{
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    const QByteArray bytes = QFile::encodeName(text);
    return std::filesystem::path(std::string(bytes.constData(), size_t(bytes.size())));
#endif
}

QString SourceFiles::fromFsPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    const std::string& bytes = path.native();
    return QFile::decodeName(QByteArray(bytes.data(), qsizetype(bytes.size())));
#endif
}

// Item by item, but with the model silent and one change signal for the whole range: one
// signal per row would repaint and re-lay out the view thousands of times.
void SourceFiles::setTicks(int first, int last, bool ticked)
{
    const Qt::CheckState state = ticked ? Qt::Checked : Qt::Unchecked;
    QAbstractItemModel* model = m_list->model();
    const QSignalBlocker listBlocker(m_list);
    {
        const QSignalBlocker modelBlocker(model);
        for (int row = first; row <= last; ++row) {
            QListWidgetItem* item = m_list->item(row);
            if (!item->data(Qt::CheckStateRole).isValid() || item->checkState() != state)
                item->setCheckState(state);
        }
    }
    emit model->dataChanged(model->index(first, 0), model->index(last, 0), {Qt::CheckStateRole});
}

} // namespace workbench
