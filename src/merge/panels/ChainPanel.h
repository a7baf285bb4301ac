#pragma once

#include <QHash>
#include <QWidget>

namespace platform {
class MessageBoxes;
}

class QComboBox;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

namespace panels {

// Page 1, "分表组合模式（按表名）": the sheet choice of the chain merge by sheet name. The panel
// covers the whole page, so its controls are placed from the tab control's top-left corner.
// Controls that lie under List2 or Frame1, or below the page, are created covered or outside.
//
// chosenSheets are the three parallel lists sheetchoose (names), biaotoulist (header counts) and
// biaoweilist (footer counts): row k of each belongs together, and they always hold the same
// number of rows. The tick of a sheetchoose row only marks it for the two count boxes.
class ChainPanel : public QWidget {
    Q_OBJECT
public:
    // `messages` shows the panel's one message; it must outlive the panel.
    ChainPanel(QWidget* page, platform::MessageBoxes& messages);
    ~ChainPanel() override;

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

    // Event handlers, named after control and event.
    void cmdAdd3_Click();      // ">": rebuild from the ticked rows of List2
    void List2_Click();        // List2's click, double-click and tick all run cmdAdd3_Click
    void List2_DblClick();
    void List2_ItemCheck();
    void cmdAddAll3_Click();   // ">>": rebuild from every row of List2
    void cmddelall3_Click();   // "<<": empty chosenSheets
    void Combo2_Click();       // a picked header count into every ticked row
    void Combo3_Click();       // a picked footer count into every ticked row
    void Command2_Click();     // "全选"
    void Command3_Click();     // "全不选"
    void sheetchoose_Click();  // the three lists show one current row
    void biaotoulist_Click();
    void biaoweilist_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Take { Ticked, All };
    void rebuildChosenSheets(Take take);
    void writeCountIntoTickedRows(QComboBox* combo, QListWidget* counts);
    void tickAllChosen(bool ticked);
    void alignCurrentRow(QListWidget* clicked);
    void watchTicks(QListWidgetItem* item);

    platform::MessageBoxes& m_messages;
    // The last tick seen on each List2 row, so only a change of tick counts as ItemCheck.
    QHash<const QListWidgetItem*, int> m_List2Ticks;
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
