#include "merge/panels/SumPanel.h"

#include "merge/panels/Controls.h"
#include "merge/panels/Twips.h"

#include <QListWidget>
#include <QPushButton>

namespace panels {

namespace {

// The tick a row had when caiwu0 last looked at it: a change of text or a row added unticked is
// no tick change and must leave the choice alone.
constexpr int kSeenCheckRole = Qt::UserRole + 1;

QStringList rowTexts(const QListWidget* list)
{
    QStringList texts;
    for (int p = 0; p < list->count(); ++p)
        texts << list->item(p)->text();
    return texts;
}

} // namespace

SumPanel::SumPanel(QWidget* page)
    : QGroupBox(QStringLiteral("按表名合并（数据求和）"), page)
{
    setObjectName(QStringLiteral("SumPanel"));
    placeTwips(this, leftTwips, topTwips, widthTwips, heightTwips);

    m_caiwu0 = addList(this, "caiwu0", 120, 360, 1935, 4695);
    QPushButton* command25 = addButton(this, "Command25", QStringLiteral(">>"), 2175, 960, 615, 495);
    QPushButton* command26 = addButton(this, "Command26", QStringLiteral(">"), 2175, 1560, 615, 495);
    addButton(this, "Command32", QStringLiteral("<"), 2175, 2160, 615, 495);
    QPushButton* command33 = addButton(this, "Command33", QStringLiteral("<<"), 2175, 2760, 615, 495);
    m_caiwu1 = addList(this, "caiwu1", 2910, 360, 1935, 4695);
    addButton(this, "Command21", QStringLiteral("全选"), 120, 5175, 855, 615);
    addButton(this, "Command23", QStringLiteral("全不选"), 1095, 5175, 975, 615);
    m_Command24 = addButton(this, "Command24", QStringLiteral("开始合并"), 2190, 5175, 2655, 615);

    // "<", "全选" and "全不选" have no handler; nor has caiwu1.
    connect(command25, &QPushButton::clicked, this, &SumPanel::Command25_Click);
    connect(command26, &QPushButton::clicked, this, &SumPanel::Command26_Click);
    connect(command33, &QPushButton::clicked, this, &SumPanel::Command33_Click);
    connect(m_caiwu0, &QListWidget::itemChanged, this, &SumPanel::caiwu0_ItemCheck);
}

QListWidget* SumPanel::nameList() const
{
    if (m_nameList)
        return m_nameList;
    return window()->findChild<QListWidget*>(QStringLiteral("List2"));
}

QStringList SumPanel::firstBookSheets() const { return rowTexts(m_caiwu0); }
QStringList SumPanel::sumSheets() const { return rowTexts(m_caiwu1); }

void SumPanel::Command25_Click() { takeNames(false); }
void SumPanel::Command26_Click() { takeNames(true); }
void SumPanel::Command33_Click() { m_caiwu1->clear(); }

// Runs after the row's tick has changed, so the rebuild sees the new state.
void SumPanel::caiwu0_ItemCheck(QListWidgetItem* item)
{
    const int now = int(item->checkState());
    const int seen = item->data(kSeenCheckRole).isValid() ? item->data(kSeenCheckRole).toInt() : int(Qt::Unchecked);
    if (now == seen)
        return;
    item->setData(kSeenCheckRole, now);  // itemChanged again, now with no tick change
    Command26_Click();
}

// The rows of caiwu0 decide how many names and which; the texts come from List2 at the same
// positions, so a List2 emptied by "清空" gives empty rows.
void SumPanel::takeNames(bool tickedOnly)
{
    const QListWidget* names = nameList();
    QStringList chosen;
    for (int p = 0; p < m_caiwu0->count(); ++p) {
        if (tickedOnly && m_caiwu0->item(p)->checkState() != Qt::Checked)
            continue;
        const QListWidgetItem* name = names ? names->item(p) : nullptr;
        chosen << (name ? name->text() : QString());
    }
    m_caiwu1->setUpdatesEnabled(false);
    m_caiwu1->clear();
    for (const QString& text : chosen) {
        auto* item = new QListWidgetItem(text);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        m_caiwu1->addItem(item);
    }
    m_caiwu1->setUpdatesEnabled(true);
}

} // namespace panels
