#include "workbench/Form3.h"

#include "merge/panels/Controls.h"
#include "merge/panels/Twips.h"
#include "platform/Services.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>

namespace workbench {

namespace {

constexpr int kClientWidthTwips = 9375;
constexpr int kClientHeightTwips = 6090;
constexpr int kHorizontalExtentPixels = 1500;

// Every line as wide as the list's scrollable extent, the way a list box's horizontal extent works.
// Lines are one text line each: the height is measured once, not by laying out each line's text,
// which the list would otherwise do at every line a run adds and selects.
class ExtentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (m_height < 0 || option.font != m_font) {
            m_font = option.font;
            m_height = QStyledItemDelegate::sizeHint(option, index).height();
        }
        return QSize(kHorizontalExtentPixels, m_height);
    }

private:
    mutable QFont m_font;
    mutable int m_height = -1;
};

// A progress bar repaints itself at once whenever its value changes; during a run that is a
// repaint per row. The change is painted with the window's next repaint instead.
void setValueDeferred(QProgressBar* bar, int value)
{
    const bool updates = bar->updatesEnabled();
    bar->setUpdatesEnabled(false);
    bar->setValue(value);
    bar->setUpdatesEnabled(updates);
}

} // namespace

Form3::Form3(platform::Services& services, QWidget* mainWindow, std::function<QString()> outputFolder,
             QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_services(services), m_mainWindow(mainWindow), m_outputFolder(std::move(outputFolder))
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("OSKEL"));
    setFixedSize(panels::twipsToPixels(kClientWidthTwips), panels::twipsToPixels(kClientHeightTwips));
    // Leaving this window brings the main window back; closing it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_Ft = panels::addFrame(this, "Ft", QString(), 240, 120, 9015, 975);
    m_PBar1 = panels::addProgressBar(m_Ft, "PBar1", 120, 360, 8775, 375);

    // These lie beyond the client area and are never seen.
    m_Frame2 = panels::addFrame(this, "Frame2", QStringLiteral("报表"), 3600, 8640, 6735, 615);
    m_xcount = panels::addLabel(m_Frame2, "xcount", QStringLiteral("选择文件："), 120, 240, 1575, 255);
    m_hcount = panels::addLabel(m_Frame2, "hcount", QStringLiteral("合并文件："), 3720, 240, 1455, 255);
    for (QLabel* label : {m_xcount, m_hcount}) {
        QFont font(QStringLiteral("微软雅黑"));
        font.setPointSizeF(10.5);
        label->setFont(font);
    }
    m_Command4 = panels::addButton(this, "Command4", QStringLiteral("查看合并报表"), 13200, 5280, 1455, 615);

    m_List1 = panels::addList(this, "List1", 240, 1080, 9015, 4125);
    m_List1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_Command2 = panels::addButton(this, "Command2", QStringLiteral("返回主界面"), 5520, 5280, 3735, 735);
    // Inside the window, left of "返回主界面": the last result must stay within reach even when
    // no program opened it.
    m_Command1 = panels::addButton(this, "Command1", QStringLiteral("查看文件"), 240, 5280, 1935, 735);
    m_Command3 = panels::addButton(this, "Command3", QStringLiteral("查看合并报告"), 720, 8880, 1935, 615);

    connect(m_Command2, &QPushButton::clicked, this, &Form3::Command2_Click);
    connect(m_Command1, &QPushButton::clicked, this, &Form3::Command1_Click);
    connect(m_Command4, &QPushButton::clicked, this, &Form3::Command4_Click);
}

Form3::~Form3() = default;

void Form3::ensureLoaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_centred = false;
    Form3_Load();
}

void Form3::Form3_Load()
{
    // Lines wider than the list scroll sideways, over 1500 pixels, instead of being cut.
    if (!dynamic_cast<ExtentDelegate*>(m_List1->itemDelegate()))
        m_List1->setItemDelegate(new ExtentDelegate(m_List1));
    m_List1->setUniformItemSizes(true);
    m_List1->setTextElideMode(Qt::ElideNone);
    m_List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_List1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void Form3::Form3_Unload()
{
    hide();
    backToMainWindow();
    // What a fresh load would find.
    m_List1->clear();
    m_Ft->setTitle(QString());
    m_PBar1->setRange(0, 100);
    m_PBar1->setValue(0);
    m_loaded = false;
}

void Form3::closeEvent(QCloseEvent* event)
{
    // Ignored and done by hand: accepting would let Qt treat this as the last window closing while
    // the main window is still hidden.
    event->ignore();
    if (m_runActive)
        return;
    Form3_Unload();
}

void Form3::backToMainWindow()
{
    if (m_mainWindow)
        m_mainWindow->show();
}

void Form3::clearReport()
{
    ensureLoaded();
    m_List1->clear();
}

void Form3::showModeless()
{
    ensureLoaded();
    if (!m_centred) {
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
        m_centred = true;
    }
    show();
    raise();
    activateWindow();
}

void Form3::setProgressCaption(const QString& text)
{
    ensureLoaded();
    m_Ft->setTitle(text);
}

void Form3::setBarMaximum(int maximum)
{
    ensureLoaded();
    if (maximum <= m_PBar1->minimum())
        return;
    const int value = m_PBar1->value();
    const bool updates = m_PBar1->updatesEnabled();
    m_PBar1->setUpdatesEnabled(false);
    m_PBar1->setMaximum(maximum);
    if (value > maximum)
        m_PBar1->setValue(maximum);
    m_PBar1->setUpdatesEnabled(updates);
}

void Form3::setBarValue(int value)
{
    ensureLoaded();
    if (value < m_PBar1->minimum() || value > m_PBar1->maximum())
        return;
    setValueDeferred(m_PBar1, value);
}

void Form3::addReportLine(const QString& line)
{
    ensureLoaded();
    m_List1->addItem(line);
}

void Form3::addReportLines(const QStringList& lines)
{
    ensureLoaded();
    m_List1->addItems(lines);
}

void Form3::selectReportLine(int index)
{
    ensureLoaded();
    if (index < 0 || index >= m_List1->count())
        return;
    m_List1->setCurrentRow(index);
    m_List1->scrollToItem(m_List1->item(index));
}

void Form3::ShowReportWindow()
{
    showModeless();
}

void Form3::Command2_Click()
{
    hide();
    backToMainWindow();
}

void Form3::setLastResult(const QString& path)
{
    m_lastResult = path;
    m_Command1->setToolTip(path);
}

void Form3::Command1_Click()
{
    hide();
    backToMainWindow();
    // Whether the folder opened is not looked at.
    if (!m_lastResult.isEmpty())
        m_services.desktop.open(QDir::toNativeSeparators(QFileInfo(m_lastResult).absolutePath()));
    else if (m_outputFolder)
        m_services.desktop.open(m_outputFolder());
}

void Form3::Command4_Click() {}

} // namespace workbench
