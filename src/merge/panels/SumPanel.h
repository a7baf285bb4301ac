#pragma once

#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace panels {

// The sheet choice of the sum by sheet name, beside the browser on page 6 "Tolvane软件". Its
// controls are placed inside the panel's own frame, which lies wholly within the page.
//
// caiwu0 lists the first workbook's sheet names; its ticks choose. caiwu1 holds the chosen names
// (sumSheets) in the order the merge uses them. The names are taken by position from the chain
// page's List2, which holds the same names until "清空" empties it.
class SumPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit SumPanel(QWidget* page);

    // The panel's place on the page, in twips from the tab control's top-left corner.
    static constexpr int leftTwips = 7770;
    static constexpr int topTwips = 720;
    static constexpr int widthTwips = 4965;
    static constexpr int heightTwips = 5910;

    QListWidget* caiwu0() const { return m_caiwu0; }
    QListWidget* caiwu1() const { return m_caiwu1; }
    QPushButton* Command24() const { return m_Command24; }   // "开始合并"

    // The list the names are read from. Without one, the window's "List2" is used.
    void setNameList(QListWidget* list2) { m_nameList = list2; }

    // What the sum merge reads: every row of caiwu0 and every row of caiwu1, ticked or not.
    QStringList firstBookSheets() const;
    QStringList sumSheets() const;

    void Command25_Click();  // ">>": every position
    void Command26_Click();  // ">": the ticked positions
    void Command33_Click();  // "<<": empties the choice

private:
    void caiwu0_ItemCheck(QListWidgetItem* item);
    void takeNames(bool tickedOnly);
    QListWidget* nameList() const;

    QListWidget* m_caiwu0 = nullptr;
    QListWidget* m_caiwu1 = nullptr;
    QPushButton* m_Command24 = nullptr;
    QPointer<QListWidget> m_nameList;
};

} // namespace panels
