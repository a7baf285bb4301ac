#include "merge/panels/ChainPanel.h"

#include "merge/panels/Controls.h"
#include "merge/panels/Twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace panels {

ChainPanel::ChainPanel(QWidget* page)
    : QWidget(page)
{
    setObjectName(QStringLiteral("ChainPanel"));
    placeTwips(this, 0, 0, tabControlWidthTwips, tabControlHeightTwips);

    // Under Frame1.
    addButton(this, "Command20", QStringLiteral("Command20"), 6120, 3000, 1215, 495);
    addList(this, "List3", 7560, 3000, 1215, 1215);

    QGroupBox* frame1 = addFrame(this, "Frame1", QString(), 120, 480, 12495, 6255);
    addLabel(frame1, "Label1", QStringLiteral("提示：双击可以选择要合并的表"), 240, 240, 2655, 255);
    addButton(frame1, "cmdAddAll3", QStringLiteral(">>"), 4320, 600, 615, 495);
    addButton(frame1, "cmddelall3", QStringLiteral("<<"), 4320, 1080, 615, 495);
    addButton(frame1, "cmddel3", QStringLiteral("<"), 3240, 2160, 615, 495);
    addButton(frame1, "Command4", QStringLiteral("Command4"), 1200, 3720, 1215, 495);
    addLabel(frame1, "Label11", QStringLiteral("提示：勾选可以设置表头表尾"), 6120, 240, 2655, 255);
    m_sheetchoose = addList(frame1, "sheetchoose", 5040, 600, 3735, 4755);
    addLabel(frame1, "Label12", QStringLiteral("表头行数"), 8760, 240, 855, 255);
    m_Combo2 = addCombo(frame1, "Combo2", 9720, 240, 735, 315);
    m_biaotoulist = addList(frame1, "biaotoulist", 8760, 600, 1695, 4755);
    addLabel(frame1, "Label13", QStringLiteral("表尾行数"), 10560, 240, 855, 255);
    m_Combo3 = addCombo(frame1, "Combo3", 11400, 240, 735, 315);
    m_biaoweilist = addList(frame1, "biaoweilist", 10440, 600, 1695, 4755);
    addButton(frame1, "Command2", QStringLiteral("全选"), 5040, 5400, 855, 735);
    addButton(frame1, "Command3", QStringLiteral("全不选"), 5880, 5400, 735, 735);
    m_Command19 = addButton(frame1, "Command19", QStringLiteral("查看表头表尾含义"), 6600, 5400, 2175, 735);
    m_Command1 = addButton(frame1, "Command1", QStringLiteral("开始合并"), 8760, 5400, 3375, 735);
    m_Frame6 = addFrame(frame1, "Frame6", QStringLiteral("进度"), 480, 1560, 2295, 735);
    m_pBar1 = addProgressBar(frame1, "pBar1", 840, 2400, 2055, 255);

    // Above Frame1: the button ">" and, over both, the sheet-name list.
    addButton(this, "cmdAdd3", QStringLiteral(">"), 3480, 2280, 615, 495);
    m_List2 = addList(this, "List2", 360, 1080, 3975, 5655);

    // Below the page's bottom edge.
    addButton(this, "Command16", QStringLiteral("批量生成文件存放"), 360, 8850, 1935, 615);
    addButton(this, "Command17", QStringLiteral("导入规则"), 2520, 8850, 1935, 615);
    addButton(this, "Command9", QStringLiteral("保存规则"), 8880, 8850, 1935, 615);
}

} // namespace panels
