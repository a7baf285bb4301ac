#include "workbench/LegendPage.h"

#include "merge/panels/Controls.h"
#include "merge/panels/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>

#include <initializer_list>

namespace workbench {

using panels::addFrame;
using panels::addLabel;
using panels::addOption;

namespace {

const QColor kSourceColours[] = {QColor(91, 155, 213), QColor(112, 173, 71), QColor(237, 125, 49)};

// A small worksheet: a grid of `rows` rows, the top row as a title bar, and sheet tabs below.
void drawSheet(QPainter& p, const QRect& r, const QString& title, const QColor& fill, int rows,
               std::initializer_list<QString> tabs = {})
{
    const int tabHeight = tabs.size() ? 14 : 0;
    const QRect grid = r.adjusted(0, 0, 0, -tabHeight);
    p.setPen(Qt::darkGray);
    p.setBrush(Qt::white);
    p.drawRect(grid);
    // The title row stays tall enough for its text; the data rows share what is left.
    const int titleHeight = qMax(p.fontMetrics().height() + 2, grid.height() / (rows + 1));
    const int rowHeight = qMax(4, (grid.height() - titleHeight) / qMax(1, rows));
    p.fillRect(QRect(grid.left() + 1, grid.top() + 1, grid.width() - 1, titleHeight - 1), fill);
    p.setPen(Qt::white);
    p.drawText(QRect(grid.left(), grid.top(), grid.width(), titleHeight), Qt::AlignCenter, title);
    p.setPen(QColor(200, 200, 200));
    for (int y = grid.top() + titleHeight; y < grid.bottom(); y += rowHeight)
        p.drawLine(grid.left() + 1, y, grid.right() - 1, y);
    for (int i = 1; i < 3; ++i) {
        const int x = grid.left() + grid.width() * i / 3;
        p.drawLine(x, grid.top() + titleHeight, x, grid.bottom() - 1);
    }
    int x = r.left() + 2;
    for (const QString& tab : tabs) {
        const int width = p.fontMetrics().horizontalAdvance(tab) + 8;
        p.setPen(Qt::darkGray);
        p.setBrush(QColor(240, 240, 240));
        p.drawRect(x, grid.bottom() + 1, width, tabHeight - 2);
        p.drawText(QRect(x, grid.bottom() + 1, width, tabHeight - 2), Qt::AlignCenter, tab);
        x += width + 2;
    }
}

void drawArrow(QPainter& p, QPoint from, QPoint to)
{
    p.setPen(QPen(QColor(64, 64, 64), 2));
    p.drawLine(from, to);
    p.drawLine(to, to + QPoint(-6, -5));
    p.drawLine(to, to + QPoint(-6, 5));
}

QPixmap blankPicture(const QSize& size)
{
    QPixmap picture(size);
    picture.fill(Qt::white);
    return picture;
}

QFont smallFont()
{
    QFont font;
    font.setPixelSize(10);
    return font;
}

// Sheets of the same name from two files end up in the same-named result sheet.
QPixmap chainBySheetNamePicture(const QSize& size)
{
    QPixmap picture = blankPicture(size);
    QPainter p(&picture);
    p.setFont(smallFont());
    const int h = picture.height();
    drawSheet(p, QRect(4, 4, 70, h / 2 - 8), QStringLiteral("文件1"), kSourceColours[0], 3,
              {QStringLiteral("表A"), QStringLiteral("表B")});
    drawSheet(p, QRect(4, h / 2 + 2, 70, h / 2 - 8), QStringLiteral("文件2"), kSourceColours[1], 3,
              {QStringLiteral("表A"), QStringLiteral("表B")});
    drawArrow(p, QPoint(84, h / 2), QPoint(130, h / 2));
    drawSheet(p, QRect(140, 4, picture.width() - 146, h - 10), QStringLiteral("合并文件"), kSourceColours[2], 6,
              {QStringLiteral("表A"), QStringLiteral("表B")});
    return picture;
}

// Every sheet's rows follow one another on one result sheet.
QPixmap fuzzyChainPicture(const QSize& size)
{
    QPixmap picture = blankPicture(size);
    QPainter p(&picture);
    p.setFont(smallFont());
    const int h = picture.height();
    const int blockHeight = (h - 16) / 3;
    for (int i = 0; i < 3; ++i)
        drawSheet(p, QRect(4, 4 + i * (blockHeight + 4), 80, blockHeight), QStringLiteral("表%1").arg(i + 1),
                  kSourceColours[i], 2);
    drawArrow(p, QPoint(94, h / 2), QPoint(140, h / 2));
    const QRect result(150, 4, picture.width() - 156, h - 9);
    drawSheet(p, result, QStringLiteral("合并表"), QColor(64, 64, 64), 6);
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRect(result.left() + 2, result.top() + 16 + i * (result.height() - 18) / 3, 6,
                         (result.height() - 18) / 3 - 2),
                   kSourceColours[i]);
    return picture;
}

// Each chosen sheet becomes a sheet of its own in the result.
QPixmap sheetInsertPicture(const QSize& size)
{
    QPixmap picture = blankPicture(size);
    QPainter p(&picture);
    p.setFont(smallFont());
    const int h = picture.height();
    drawSheet(p, QRect(4, 4, 70, h / 2 - 6), QStringLiteral("文件1"), kSourceColours[0], 2,
              {QStringLiteral("S1"), QStringLiteral("S2")});
    drawSheet(p, QRect(4, h / 2 + 2, 70, h / 2 - 6), QStringLiteral("文件2"), kSourceColours[1], 2,
              {QStringLiteral("S1"), QStringLiteral("S2")});
    drawArrow(p, QPoint(84, h / 2), QPoint(124, h / 2));
    drawSheet(p, QRect(134, 4, picture.width() - 140, h - 8), QStringLiteral("合并文件"), kSourceColours[2], 4,
              {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S1"), QStringLiteral("S2")});
    return picture;
}

// Same-named sheets are added up cell by cell.
QPixmap sumBySheetNamePicture(const QSize& size)
{
    QPixmap picture = blankPicture(size);
    QPainter p(&picture);
    const int w = picture.width();
    const int h = picture.height();
    const auto numbers = [&p](const QRect& r, const QColor& fill, const QString& title, int a, int b) {
        drawSheet(p, r, title, fill, 3);
        p.setPen(Qt::black);
        const int rowHeight = r.height() / 4;
        for (int row = 1; row <= 2; ++row)
            p.drawText(QRect(r.left(), r.top() + row * rowHeight, r.width() / 3, rowHeight), Qt::AlignCenter,
                       QString::number(row == 1 ? a : b));
    };
    const int sheetWidth = w / 5;
    numbers(QRect(10, 20, sheetWidth, h - 40), kSourceColours[0], QStringLiteral("文件1：表A"), 10, 20);
    p.setPen(Qt::black);
    p.drawText(QRect(sheetWidth + 10, 0, 40, h), Qt::AlignCenter, QStringLiteral("+"));
    numbers(QRect(sheetWidth + 50, 20, sheetWidth, h - 40), kSourceColours[1], QStringLiteral("文件2：表A"), 5, 7);
    drawArrow(p, QPoint(2 * sheetWidth + 70, h / 2), QPoint(2 * sheetWidth + 130, h / 2));
    numbers(QRect(2 * sheetWidth + 150, 20, sheetWidth, h - 40), kSourceColours[2], QStringLiteral("合并：表A"), 15,
            27);
    return picture;
}

} // namespace

LegendPage::LegendPage(QWidget* page)
    : QWidget(page)
{
    setObjectName(QStringLiteral("LegendPage"));
    panels::placeTwips(this, 0, 0, panels::tabControlWidthTwips, panels::tabControlHeightTwips);

    QGroupBox* frame23 = addFrame(this, "Frame23", QString(), 360, 720, 12255, 5895);
    m_qiuhe = addLabel(frame23, "qiuhe", QString(), 240, 480, 8655, 3495);
    m_qiuhe->setPixmap(sumBySheetNamePicture(m_qiuhe->size()));

    QGroupBox* frame24 = addFrame(frame23, "Frame24", QStringLiteral("图例选择"), 9120, 480, 2655, 3495);
    m_Option4 = addOption(frame24, "Option4", QStringLiteral("分表组合模式"), 240, 480, 1695, 195);
    m_Option6 = addOption(frame24, "Option6", QStringLiteral("插入模式"), 240, 960, 1455, 195);
    m_Option5 = addOption(frame24, "Option5", QStringLiteral("接龙模式"), 240, 1440, 1575, 195);
    // Beyond the frame's right edge: it exists and works, but cannot be seen.
    m_Option7 = addOption(frame24, "Option7", QStringLiteral("按表求和功能"), 9360, 480, 1935, 255);

    // The three explanation frames lie over qiuhe, in the same rectangle.
    m_fenbiao = addExplanation("fenbiao", QStringLiteral("合并模式说明：分表组合模式"), "duiying",
                               chainBySheetNamePicture, QRect(3000, 960, 3990, 1635),
                               0, QStringLiteral("如右图：EXCEL表格名称相同的合并在一起。"),
                               QRect(360, 1200, 2295, 1215));
    QPalette fenbiaoColours = m_fenbiao->palette();
    fenbiaoColours.setColor(QPalette::Window, fenbiaoColours.color(QPalette::Highlight));
    fenbiaoColours.setColor(QPalette::WindowText, Qt::white);
    m_fenbiao->setPalette(fenbiaoColours);

    m_jielong = addExplanation("jielong", QStringLiteral("合并模式说明：接龙模式"), "allin",
                               fuzzyChainPicture, QRect(3240, 960, 4245, 1680), 1,
                               QStringLiteral("所有数据都串在一起，不区分工作表名；"), QRect(720, 1200, 2175, 1215));
    QPalette jielongColours = m_jielong->palette();
    jielongColours.setColor(QPalette::Window, QColor(192, 192, 0));
    m_jielong->setPalette(jielongColours);

    m_charu = addExplanation("charu", QStringLiteral("合并模式说明：插入模式"), "insert",
                             sheetInsertPicture, QRect(3480, 1080, 4050, 1515), 2,
                             QStringLiteral("各个工作表独立插入到合并文件中，保持工作表独立性；"),
                             QRect(840, 1200, 2295, 1215));
    QPalette charuColours = m_charu->palette();
    charuColours.setColor(QPalette::Window, QColor(255, 128, 0));
    m_charu->setPalette(charuColours);

    connect(m_Option4, &QRadioButton::clicked, this, &LegendPage::Option4_Click);
    connect(m_Option5, &QRadioButton::clicked, this, &LegendPage::Option5_Click);
    connect(m_Option6, &QRadioButton::clicked, this, &LegendPage::Option6_Click);
    connect(m_Option7, &QRadioButton::clicked, this, &LegendPage::Option7_Click);
}

QGroupBox* LegendPage::addExplanation(const char* frameName, const QString& caption, const char* pictureName,
                                      PictureDrawing drawPicture, QRect pictureTwips, int labelIndex, const QString& text,
                                      QRect labelTwips)
{
    QGroupBox* frame = addFrame(this, frameName, caption, 600, 1200, 8655, 3495);
    frame->setAutoFillBackground(true);

    QLabel* image = addLabel(frame, pictureName, QString(), pictureTwips.x(), pictureTwips.y(),
                             pictureTwips.width(), pictureTwips.height());
    image->setPixmap(drawPicture(image->size()));

    const QByteArray labelName = QByteArrayLiteral("Label2(") + QByteArray::number(labelIndex) + ')';
    QLabel* label = addLabel(frame, labelName.constData(), text, labelTwips.x(), labelTwips.y(), labelTwips.width(),
                             labelTwips.height());
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, QColor(0, 0, 128));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Light));
    label->setPalette(colours);
    QFont font = label->font();
    font.setFamilies({QStringLiteral("微软雅黑"), font.family()});
    font.setPointSizeF(12);
    label->setFont(font);
    return frame;
}

void LegendPage::Option4_Click()
{
    if (!m_Option4->isChecked())
        return;
    m_Option7->setChecked(false);
    m_fenbiao->show();
    m_charu->hide();
    m_jielong->hide();
    m_qiuhe->hide();
}

void LegendPage::Option5_Click()
{
    if (!m_Option5->isChecked())
        return;
    m_fenbiao->hide();
    m_charu->hide();
    m_jielong->show();
    m_qiuhe->hide();
}

void LegendPage::Option6_Click()
{
    if (!m_Option6->isChecked())
        return;
    m_fenbiao->hide();
    m_charu->show();
    m_jielong->hide();
    m_qiuhe->hide();
}

void LegendPage::Option7_Click()
{
    if (!m_Option7->isChecked())
        return;
    m_Option4->setChecked(false);
    m_fenbiao->hide();
    m_charu->hide();
    m_jielong->hide();
    m_qiuhe->show();
}

} // namespace workbench
