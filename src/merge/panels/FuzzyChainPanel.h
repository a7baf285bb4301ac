#pragma once

#include <QWidget>

class QComboBox;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace panels {

// Page 2, "接龙模式（不区分工作表名）": the sheet positions and row counts of the fuzzy chain
// merge. Covers the whole page; places count from the tab control's top-left corner.
class FuzzyChainPanel : public QWidget {
    Q_OBJECT
public:
    explicit FuzzyChainPanel(QWidget* page);

    QListWidget* jielonglist() const { return m_jielonglist; }
    QRadioButton* quanbu() const { return m_quanbu; }
    QRadioButton* bufen() const { return m_bufen; }
    QComboBox* Combo4() const { return m_Combo4; }
    QComboBox* Combo5() const { return m_Combo5; }
    QProgressBar* Prog1() const { return m_Prog1; }
    QProgressBar* PBar2() const { return m_PBar2; }
    QPushButton* Command8() const { return m_Command8; }     // "开始合并"
    QPushButton* Command15() const { return m_Command15; }   // "查看表头表尾含义"

    // quanbu.Click and bufen.Click: the list takes part only in the part mode.
    void quanbu_Click();
    void bufen_Click();

private:
    void enableListForPartMode();

    QListWidget* m_jielonglist = nullptr;
    QRadioButton* m_quanbu = nullptr;
    QRadioButton* m_bufen = nullptr;
    QComboBox* m_Combo4 = nullptr;
    QComboBox* m_Combo5 = nullptr;
    QProgressBar* m_Prog1 = nullptr;
    QProgressBar* m_PBar2 = nullptr;
    QPushButton* m_Command8 = nullptr;
    QPushButton* m_Command15 = nullptr;
};

} // namespace panels
