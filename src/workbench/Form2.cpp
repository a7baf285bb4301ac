/*
 * Draws and shows the example window. samplePicture paints a sample worksheet into a pixmap: grey
 * column letters and row numbers, coloured header and footer rows, grid lines, cell texts, then
 * labelled brackets giving the header and footer row counts. Form2's constructor puts that
 * picture, sized to its label, in a frame with a button that only hides the window. showEvent
 * centres the window on its first showing. ExampleWindow creates a Form2 on demand and tracks it
 * with a QPointer, so after the close box destroys it the next show() builds a new one.
 */
#include "workbench/Form2.h"

#include "merge/panels/Controls.h"
#include "merge/panels/Twips.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace workbench {

namespace {

// Client size in twips; clientSize converts it to pixels through twipsRect.
constexpr int kClientWidthTwips = 8175;
constexpr int kClientHeightTwips = 4635;

// The header is counted from the top and the footer from the bottom. Both counts drive the row
// fills and the bracket marks, so they must match kSampleRows: with 10 rows the footer is rows r =
// 8 and 9.
constexpr int kHeaderRows = 4;
constexpr int kFooterRows = 2;

// The sample: a small report with a title, a date line, a blank line and the column heads (the
// header), data rows, then a total and a signature line (the footer).
struct SampleRow {
    const char* cells[4];
};
constexpr SampleRow kSampleRows[] = {
    {{"销售统计表", "", "", ""}},
    {{"单位：元", "", "日期：2024-03-31", ""}},
    {{"", "", "", ""}},
    {{"序号", "品名", "数量", "金额"}},
    {{"1", "钢笔", "12", "360"}},
    {{"2", "笔记本", "30", "450"}},
    {{"3", "文件夹", "25", "200"}},
    {{"4", "计算器", "5", "425"}},
    {{"合计", "", "72", "1435"}},
    {{"制表人：张三", "", "审核人：李四", ""}},
};
// Ten rows. Each height is divided by 11 because one extra row holds the column letters.
constexpr int kSampleRowCount = int(std::size(kSampleRows));

const QColor kHeaderColour(255, 235, 156);
const QColor kFooterColour(198, 224, 180);
const QColor kHeaderMark(191, 144, 0);
const QColor kFooterMark(84, 130, 53);

// A bracket on the right of rows [top, bottom) with its label.
void drawMark(QPainter& p, int x, int top, int bottom, const QColor& colour, const QString& label)
{
    p.setPen(QPen(colour, 2));
    p.drawLine(x, top + 2, x + 8, top + 2);
    p.drawLine(x + 8, top + 2, x + 8, bottom - 2);
    p.drawLine(x, bottom - 2, x + 8, bottom - 2);
    p.drawLine(x + 8, (top + bottom) / 2, x + 14, (top + bottom) / 2);
    p.setPen(colour);
    p.drawText(QRect(x + 18, top, 200, bottom - top), Qt::AlignVCenter | Qt::AlignLeft, label);
}

} // namespace

QPixmap Form2::samplePicture(const QSize& size)
{
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter p(&picture);
    QFont font;
    // The font is the row height less 6 pixels, but never below 8: a height of 220 gives rows of
    // 20 and a 14-pixel font.
    font.setPixelSize(qMax(8, size.height() / (kSampleRowCount + 1) - 6));
    p.setFont(font);

    // For a size of 480 x 220: rowHeight 20, marksWidth 144, gridRight 336, columnWidth (336 - 28)
    // / 4 = 77.
    const int rowHeight = size.height() / (kSampleRowCount + 1);
    const int headWidth = 28;             // row numbers
    const int marksWidth = size.width() * 3 / 10;
    const int gridRight = size.width() - marksWidth;
    const int columnWidth = (gridRight - headWidth) / 4;

    // Column letters and row numbers as the spreadsheet application shows them.
    const QColor headFill(230, 230, 230);
    p.fillRect(QRect(0, 0, gridRight, rowHeight), headFill);
    p.fillRect(QRect(0, 0, headWidth, rowHeight * (kSampleRowCount + 1)), headFill);
    p.setPen(Qt::black);
    for (int c = 0; c < 4; ++c)
        p.drawText(QRect(headWidth + c * columnWidth, 0, columnWidth, rowHeight), Qt::AlignCenter,
                   QString(QChar(u'A' + c)));
    for (int r = 0; r < kSampleRowCount; ++r) {
        const int y = (r + 1) * rowHeight;
        p.drawText(QRect(0, y, headWidth, rowHeight), Qt::AlignCenter, QString::number(r + 1));
        // Sample row r sits at y = (r + 1) * rowHeight, below the letter row. Rows 0 to 3 get the
        // header colour, rows 8 and 9 the footer colour, and the rest stay white.
        if (r < kHeaderRows)
            p.fillRect(QRect(headWidth + 1, y + 1, gridRight - headWidth - 1, rowHeight - 1), kHeaderColour);
        else if (r >= kSampleRowCount - kFooterRows)
            p.fillRect(QRect(headWidth + 1, y + 1, gridRight - headWidth - 1, rowHeight - 1), kFooterColour);
    }

    p.setPen(QColor(190, 190, 190));
    const int gridBottom = rowHeight * (kSampleRowCount + 1);
    // kSampleRowCount + 2 lines close the letter row and each of the ten sample rows.
    for (int r = 0; r <= kSampleRowCount + 1; ++r)
        p.drawLine(0, r * rowHeight, gridRight, r * rowHeight);
    p.drawLine(0, 0, 0, gridBottom);
    for (int c = 0; c <= 4; ++c)
        p.drawLine(headWidth + c * columnWidth, 0, headWidth + c * columnWidth, gridBottom);

    // Texts last: titles and signatures run on across the empty cell beside them.
    p.setPen(Qt::black);
    for (int r = 0; r < kSampleRowCount; ++r) {
        const int y = (r + 1) * rowHeight;
        for (int c = 0; c < 4; ++c) {
            const QString text = QString::fromUtf8(kSampleRows[r].cells[c]);
            // A text longer than four characters, such as "制表人：张三", gets two columns' width so it
            // runs on into the empty neighbour.
            const bool spills = text.size() > 4;
            p.drawText(QRect(headWidth + c * columnWidth + 3, y, spills ? 2 * columnWidth : columnWidth - 6,
                             rowHeight),
                       Qt::AlignVCenter | Qt::AlignLeft, text);
        }
    }

    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    // The header bracket spans y = rowHeight to 5 * rowHeight, which are sample rows 1 to 4. The
    // footer bracket spans 9 * rowHeight to gridBottom, which are rows 9 and 10.
    drawMark(p, gridRight + 4, rowHeight, rowHeight * (kHeaderRows + 1), kHeaderMark,
             QStringLiteral("表头：%1行").arg(kHeaderRows));
    drawMark(p, gridRight + 4, rowHeight * (kSampleRowCount - kFooterRows + 1), gridBottom, kFooterMark,
             QStringLiteral("表尾：%1行").arg(kFooterRows));
    return picture;
}

Form2::Form2(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("OSKEL"));
    // Fixed single border: neither minimise nor maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // A fixed size with no maximise hint means the window cannot be resized.
    setFixedSize(clientSize());

    QGroupBox* frame1 = panels::addFrame(this, "Frame1", QStringLiteral("示例"), 360, 120, 7575, 3735);
    QLabel* picture1 = panels::addLabel(frame1, "Picture1", QString(), 120, 360, 7215, 3255);
    // The picture is drawn at the label's current size, so addLabel must already have sized the
    // label.
    picture1->setPixmap(samplePicture(picture1->size()));
    QPushButton* command2 = panels::addButton(this, "Command2", QStringLiteral("关闭"), 5040, 3960, 2895, 615);
    connect(command2, &QPushButton::clicked, this, &Form2::Command2_Click);
}

QSize Form2::clientSize() { return panels::twipsRect(0, 0, kClientWidthTwips, kClientHeightTwips).size(); }

// The window is hidden, not destroyed: ExampleWindow::show shows this same object again.
void Form2::Command2_Click() { hide(); }

void Form2::showEvent(QShowEvent* event)
{
    // Only the first showing centres the window, so later showings keep any move the user made.
    // With no screen at all the window stays where it is, and the move is not tried again.
    if (!m_centred) {
        m_centred = true;
        if (QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(display->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

ExampleWindow::ExampleWindow(QObject* parent)
    : QObject(parent)
{
}

ExampleWindow::~ExampleWindow()
{
    // The window has no owner of its own, so it goes with whoever keeps this object.
    delete m_form2.data();
}

void ExampleWindow::show()
{
    if (!m_form2) {
        m_form2 = new Form2;
        // The close box destroys the window, and m_form2 becomes null, so the next show() creates
        // a fresh one.
        m_form2->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_form2->show();
    m_form2->raise();
    m_form2->activateWindow();
}

} // namespace workbench
