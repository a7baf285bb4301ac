#pragma once

#include <QWidget>

class QGroupBox;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace panels {

// Page 3, "插入模式（工作表独立）": the sheet positions of the sheet-insert merge. Covers the
// whole page; places count from the tab control's top-left corner.
class SheetInsertPanel : public QWidget {
    Q_OBJECT
public:
    explicit SheetInsertPanel(QWidget* page);

    QListWidget* charulist() const { return m_charulist; }
    QRadioButton* quanbu0() const { return m_quanbu0; }
    QRadioButton* bufen0() const { return m_bufen0; }
    QGroupBox* Frame18() const { return m_Frame18; }
    QProgressBar* PBar3() const { return m_PBar3; }
    QPushButton* Command18() const { return m_Command18; }   // "开始合并"

    void quanbu0_Click();
    void bufen0_Click();

private:
    QListWidget* m_charulist = nullptr;
    QRadioButton* m_quanbu0 = nullptr;
    QRadioButton* m_bufen0 = nullptr;
    QGroupBox* m_Frame18 = nullptr;
    QProgressBar* m_PBar3 = nullptr;
    QPushButton* m_Command18 = nullptr;
};

} // namespace panels
