/*
 * Builds the fuzzy chain merge page: a full-page panel whose caption-less Frame3 holds the sheet
 * list, the sheet-mode options, the header and footer row-count combos, the progress bars and the
 * merge buttons. Each control is created in stacking order, with its twips place, through the
 * Controls.h helpers, and the ones callers need are kept in members for the accessors. The two
 * options share one handler that enables jielonglist only while the part-sheets option is checked.
 */
#include "merge/panels/FuzzyChainPanel.h"

#include "merge/panels/Controls.h"
#include "merge/panels/Twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace panels {

FuzzyChainPanel::FuzzyChainPanel(QWidget* page)
    : QWidget(page)
{
    setObjectName(QStringLiteral("FuzzyChainPanel"));
    // Sized to the whole tab control, so every child figure below is measured from the tab
    // control's top-left corner.
    placeTwips(this, 0, 0, tabControlWidthTwips, tabControlHeightTwips);

    QGroupBox* frame3 = addFrame(this, "Frame3", QString(), 120, 480, 12615, 6255);

    // Progress controls the merge writes; jielonglist, created after them, covers them.
    m_Prog1 = addProgressBar(frame3, "Prog1", 600, 1200, 3015, 255);
    QGroupBox* frame15 = addFrame(frame3, "Frame15", QStringLiteral("进度"), 600, 1800, 3015, 735);
    m_PBar2 = addProgressBar(frame15, "PBar2", 120, 360, 2775, 255);
    // List9 is kept in no member; it can be reached only through its objectName.
    addList(frame3, "List9", 4200, 1200, 2055, 1455);
    m_jielonglist = addList(frame3, "jielonglist", 240, 360, 9015, 5655);

    QGroupBox* frame10 = addFrame(frame3, "Frame10", QStringLiteral("选择工作表"), 9480, 240, 2895, 1215);
    m_quanbu = addOption(frame10, "quanbu", QStringLiteral("全部工作表"), 120, 360, 1815, 195);
    m_bufen = addOption(frame10, "bufen", QStringLiteral("部分工作表"), 120, 840, 1935, 195);

    QGroupBox* frame4 = addFrame(frame3, "Frame4", QStringLiteral("参数设置"), 9480, 1680, 2895, 2295);
    addLabel(frame4, "Label7", QStringLiteral("表头行数："), 240, 360, 1035, 255);
    m_Combo4 = addCombo(frame4, "Combo4", 1320, 360, 1455, 315);
    addLabel(frame4, "Label8", QStringLiteral("表尾行数："), 240, 960, 1035, 255);
    m_Combo5 = addCombo(frame4, "Combo5", 1320, 840, 1455, 315);

    m_Command15 = addButton(frame3, "Command15", QStringLiteral("查看表头表尾含义"), 9360, 4560, 3015, 735);
    m_Command8 = addButton(frame3, "Command8", QStringLiteral("开始合并"), 9360, 5280, 3015, 735);

    // Below the page's bottom edge.
    QGroupBox* frame13 = addFrame(this, "Frame13", QStringLiteral("进度"), 360, 7200, 4095, 735);
    addProgressBar(frame13, "ProgressBar2", 120, 360, 3855, 255);
    addButton(this, "Command22", QStringLiteral("确    定"), 4800, 7200, 1215, 495);

    // Both options end in enableListForPartMode, so whichever one is clicked, the list follows
    // bufen's state.
    connect(m_quanbu, &QRadioButton::clicked, this, &FuzzyChainPanel::quanbu_Click);
    connect(m_bufen, &QRadioButton::clicked, this, &FuzzyChainPanel::bufen_Click);
}

void FuzzyChainPanel::quanbu_Click() { enableListForPartMode(); }
void FuzzyChainPanel::bufen_Click() { enableListForPartMode(); }

void FuzzyChainPanel::enableListForPartMode() { m_jielonglist->setEnabled(m_bufen->isChecked()); }

} // namespace panels
