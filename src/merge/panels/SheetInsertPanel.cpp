/*
 * Builds the sheet-insert merge page at the tab control's full size: an opaque backdrop, the
 * sheet-mode options, the charulist sheet list and the merge button, with the progress frame
 * beneath the backdrop. Creation order sets the stacking, so the backdrop is created before the
 * controls that must show above it.
 */
#include "merge/panels/SheetInsertPanel.h"

#include "merge/panels/Controls.h"
#include "merge/panels/Twips.h"

#include <QGroupBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace panels {

SheetInsertPanel::SheetInsertPanel(QWidget* page)
    : QWidget(page)
{
    setObjectName(QStringLiteral("SheetInsertPanel"));
    placeTwips(this, 0, 0, tabControlWidthTwips, tabControlHeightTwips);

    // Bottom to top: the progress frame, the caption-less backdrop, then the visible controls.
    m_Frame18 = addFrame(this, "Frame18", QStringLiteral("进度"), 5160, 5880, 495, 735);
    m_PBar3 = addProgressBar(m_Frame18, "PBar3", 720, 240, 7335, 255);
    // Opaque, as a frame is: the progress frame under it must not show through.
    addFrame(this, "Frame22", QString(), 120, 480, 12375, 6255)->setAutoFillBackground(true);

    QGroupBox* frame17 = addFrame(this, "Frame17", QStringLiteral("选择工作表"), 8040, 720, 4335, 4935);
    m_quanbu0 = addOption(frame17, "quanbu0", QStringLiteral("全部工作表"), 240, 480, 1575, 255);
    m_bufen0 = addOption(frame17, "bufen0", QStringLiteral("部分工作表"), 240, 1080, 1695, 255);
    // Parented to the panel rather than to Frame22, and created after it, so it lies above the
    // backdrop.
    m_charulist = addList(this, "charulist", 240, 720, 7455, 5880);
    m_Command18 = addButton(this, "Command18", QStringLiteral("开始合并"), 8040, 5760, 4335, 855);

    connect(m_quanbu0, &QRadioButton::clicked, this, &SheetInsertPanel::quanbu0_Click);
    connect(m_bufen0, &QRadioButton::clicked, this, &SheetInsertPanel::bufen0_Click);
}

// Clicking either option leaves it checked, so clicking quanbu0 disables the list and clicking
// bufen0 enables it.
void SheetInsertPanel::quanbu0_Click() { m_charulist->setEnabled(!m_quanbu0->isChecked()); }
void SheetInsertPanel::bufen0_Click() { m_charulist->setEnabled(m_bufen0->isChecked()); }

} // namespace panels
