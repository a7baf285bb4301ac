#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace panels {

// Page 1, "分表组合模式（按表名）": the sheet choice of the chain merge by sheet name. The panel
// covers the whole page, so its controls are placed from the tab control's top-left corner.
// Controls that lie under List2 or Frame1, or below the page, are created covered or outside.
class ChainPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChainPanel(QWidget* page);

    QListWidget* List2() const { return m_List2; }
    QListWidget* sheetchoose() const { return m_sheetchoose; }
    QListWidget* biaotoulist() const { return m_biaotoulist; }
    QListWidget* biaoweilist() const { return m_biaoweilist; }
    QComboBox* Combo2() const { return m_Combo2; }
    QComboBox* Combo3() const { return m_Combo3; }
    QGroupBox* Frame6() const { return m_Frame6; }
    QProgressBar* pBar1() const { return m_pBar1; }
    QPushButton* Command1() const { return m_Command1; }     // "开始合并"
    QPushButton* Command19() const { return m_Command19; }   // "查看表头表尾含义"

private:
    QListWidget* m_List2 = nullptr;
    QListWidget* m_sheetchoose = nullptr;
    QListWidget* m_biaotoulist = nullptr;
    QListWidget* m_biaoweilist = nullptr;
    QComboBox* m_Combo2 = nullptr;
    QComboBox* m_Combo3 = nullptr;
    QGroupBox* m_Frame6 = nullptr;
    QProgressBar* m_pBar1 = nullptr;
    QPushButton* m_Command1 = nullptr;
    QPushButton* m_Command19 = nullptr;
};

} // namespace panels
