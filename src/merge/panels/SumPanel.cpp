#include "merge/panels/SumPanel.h"

#include "merge/panels/Controls.h"
#include "merge/panels/Twips.h"

#include <QListWidget>
#include <QPushButton>

namespace panels {

SumPanel::SumPanel(QWidget* page)
    : QGroupBox(QStringLiteral("按表名合并（数据求和）"), page)
{
    setObjectName(QStringLiteral("SumPanel"));
    placeTwips(this, leftTwips, topTwips, widthTwips, heightTwips);

    m_caiwu0 = addList(this, "caiwu0", 120, 360, 1935, 4695);
    addButton(this, "Command25", QStringLiteral(">>"), 2175, 960, 615, 495);
    addButton(this, "Command26", QStringLiteral(">"), 2175, 1560, 615, 495);
    addButton(this, "Command32", QStringLiteral("<"), 2175, 2160, 615, 495);
    addButton(this, "Command33", QStringLiteral("<<"), 2175, 2760, 615, 495);
    m_caiwu1 = addList(this, "caiwu1", 2910, 360, 1935, 4695);
    addButton(this, "Command21", QStringLiteral("全选"), 120, 5175, 855, 615);
    addButton(this, "Command23", QStringLiteral("全不选"), 1095, 5175, 975, 615);
    m_Command24 = addButton(this, "Command24", QStringLiteral("开始合并"), 2190, 5175, 2655, 615);
}

} // namespace panels
