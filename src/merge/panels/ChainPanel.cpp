/*
 * Builds the sheet-choice page of the chain merge: it places its Qt controls in twips and wires
 * their signals to the handlers. Clicking, double-clicking or changing a tick on List2 rebuilds
 * the three parallel chosen-sheet lists from List2's ticked rows, and ">>" rebuilds them from
 * every row. The two combo boxes write a picked header or footer count into the count rows that
 * match the ticked sheetchoose rows. Clicking a row in any of the three lists selects the same row
 * in the other two. A hash of the last tick seen on each List2 row lets watchTicks tell a real
 * tick change from any other change to an item.
 */
#include "merge/panels/ChainPanel.h"

#include "merge/panels/Controls.h"
#include "merge/panels/Twips.h"
#include "platform/MessageBoxes.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QGroupBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace panels {

ChainPanel::ChainPanel(QWidget* page, platform::MessageBoxes& messages)
    : QWidget(page)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("ChainPanel"));
    // The panel takes the tab control's whole size, so every twip position below is measured from
    // the tab control's corner.
    placeTwips(this, 0, 0, tabControlWidthTwips, tabControlHeightTwips);

    // Under Frame1.
    addButton(this, "Command20", QStringLiteral("Command20"), 6120, 3000, 1215, 495);
    addList(this, "List3", 7560, 3000, 1215, 1215);

    // Frame1 is created after Command20 and List3 as a sibling, so Qt stacks it over them.
    QGroupBox* frame1 = addFrame(this, "Frame1", QString(), 120, 480, 12495, 6255);
    addLabel(frame1, "Label1", QStringLiteral("提示：双击可以选择要合并的表"), 240, 240, 2655, 255);
    QPushButton* cmdAddAll3 = addButton(frame1, "cmdAddAll3", QStringLiteral(">>"), 4320, 600, 615, 495);
    QPushButton* cmddelall3 = addButton(frame1, "cmddelall3", QStringLiteral("<<"), 4320, 1080, 615, 495);
    addButton(frame1, "cmddel3", QStringLiteral("<"), 3240, 2160, 615, 495);   // no handler
    addButton(frame1, "Command4", QStringLiteral("Command4"), 1200, 3720, 1215, 495);
    addLabel(frame1, "Label11", QStringLiteral("提示：勾选可以设置表头表尾"), 6120, 240, 2655, 255);
    m_sheetchoose = addList(frame1, "sheetchoose", 5040, 600, 3735, 4755);
    addLabel(frame1, "Label12", QStringLiteral("表头行数"), 8760, 240, 855, 255);
    m_Combo2 = addCombo(frame1, "Combo2", 9720, 240, 735, 315);
    m_biaotoulist = addList(frame1, "biaotoulist", 8760, 600, 1695, 4755);
    addLabel(frame1, "Label13", QStringLiteral("表尾行数"), 10560, 240, 855, 255);
    m_Combo3 = addCombo(frame1, "Combo3", 11400, 240, 735, 315);
    m_biaoweilist = addList(frame1, "biaoweilist", 10440, 600, 1695, 4755);
    QPushButton* command2 = addButton(frame1, "Command2", QStringLiteral("全选"), 5040, 5400, 855, 735);
    QPushButton* command3 = addButton(frame1, "Command3", QStringLiteral("全不选"), 5880, 5400, 735, 735);
    m_Command19 = addButton(frame1, "Command19", QStringLiteral("查看表头表尾含义"), 6600, 5400, 2175, 735);
    m_Command1 = addButton(frame1, "Command1", QStringLiteral("开始合并"), 8760, 5400, 3375, 735);
    m_Frame6 = addFrame(frame1, "Frame6", QStringLiteral("进度"), 480, 1560, 2295, 735);
    m_pBar1 = addProgressBar(frame1, "pBar1", 840, 2400, 2055, 255);

    // Above Frame1: the button ">" and, over both, the sheet-name list.
    QPushButton* cmdAdd3 = addButton(this, "cmdAdd3", QStringLiteral(">"), 3480, 2280, 615, 495);
    // List2 is created after Frame1 and cmdAdd3, so it is stacked on top of them where they
    // overlap.
    m_List2 = addList(this, "List2", 360, 1080, 3975, 5655);

    // Below the page's bottom edge.
    addButton(this, "Command16", QStringLiteral("批量生成文件存放"), 360, 8850, 1935, 615);
    addButton(this, "Command17", QStringLiteral("导入规则"), 2520, 8850, 1935, 615);
    addButton(this, "Command9", QStringLiteral("保存规则"), 8880, 8850, 1935, 615);

    connect(cmdAdd3, &QPushButton::clicked, this, &ChainPanel::cmdAdd3_Click);
    connect(cmdAddAll3, &QPushButton::clicked, this, &ChainPanel::cmdAddAll3_Click);
    connect(cmddelall3, &QPushButton::clicked, this, &ChainPanel::cmddelall3_Click);
    connect(command2, &QPushButton::clicked, this, &ChainPanel::Command2_Click);
    connect(command3, &QPushButton::clicked, this, &ChainPanel::Command3_Click);
    // Only a pick from the list writes a count; typed text writes nothing, also when it names an
    // item and Return is pressed (which the combo box would otherwise take as a pick).
    for (QComboBox* combo : {m_Combo2, m_Combo3}) {
        // Without a completer, typed text is not filled out to match an item.
        combo->setCompleter(nullptr);
        // addCombo makes the combos editable, so lineEdit() is present. eventFilter swallows
        // Return and Enter there.
        if (combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }
    // activated is sent only when the user picks an item, not when the current index is set in
    // code.
    connect(m_Combo2, &QComboBox::activated, this, &ChainPanel::Combo2_Click);
    connect(m_Combo3, &QComboBox::activated, this, &ChainPanel::Combo3_Click);
    // currentRowChanged also fires on the setCurrentRow calls in alignCurrentRow. The echo stops
    // because setting the row a list already has sends no signal.
    connect(m_sheetchoose, &QListWidget::currentRowChanged, this, &ChainPanel::sheetchoose_Click);
    connect(m_biaotoulist, &QListWidget::currentRowChanged, this, &ChainPanel::biaotoulist_Click);
    connect(m_biaoweilist, &QListWidget::currentRowChanged, this, &ChainPanel::biaoweilist_Click);

    // List2 is refilled by the file page when files are added; only the user's click, double
    // click or a change of a row's tick may rebuild chosenSheets.
    connect(m_List2, &QListWidget::itemClicked, this, &ChainPanel::List2_Click);
    connect(m_List2, &QListWidget::itemDoubleClicked, this, &ChainPanel::List2_DblClick);
    // itemChanged fires on any change to an item's data, text included, so watchTicks checks
    // whether the tick really changed.
    connect(m_List2, &QListWidget::itemChanged, this, &ChainPanel::watchTicks);
    QAbstractItemModel* rows = m_List2->model();
    // Each new row's tick is recorded at insertion, so the row is known when its first itemChanged
    // arrives.
    connect(rows, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        for (int r = first; r <= last; ++r)
            if (const QListWidgetItem* item = m_List2->item(r))
                m_List2Ticks.insert(item, item->checkState());
    });
    connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        for (int r = first; r <= last; ++r)
            m_List2Ticks.remove(m_List2->item(r));
    });
    // A model reset, such as clear(), removes every item, so the whole record is dropped.
    connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_List2Ticks.clear(); });
}

ChainPanel::~ChainPanel()
{
    // The lists outlive this object's members while QWidget deletes its children; a list's
    // signals must no longer reach the handlers by then.
    for (QListWidget* list : {m_List2, m_sheetchoose, m_biaotoulist, m_biaoweilist})
        list->disconnect(this);
    // The three model lambdas use this panel as their context. They would otherwise stay connected
    // until QObject's own destructor, which runs after the children are deleted.
    m_List2->model()->disconnect(this);
}

// The filter is installed only on the two combos' line edits. Swallowing Return and Enter keeps
// typed text from becoming a pick, and every other event passes on.
bool ChainPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ChainPanel::cmdAdd3_Click() { rebuildChosenSheets(Take::Ticked); }
void ChainPanel::List2_Click() { cmdAdd3_Click(); }
void ChainPanel::List2_DblClick() { cmdAdd3_Click(); }
// Reached only from watchTicks, and only after a known row's tick has changed.
void ChainPanel::List2_ItemCheck() { cmdAdd3_Click(); }
void ChainPanel::cmdAddAll3_Click() { rebuildChosenSheets(Take::All); }

// All three lists are cleared together, which keeps their row counts equal.
void ChainPanel::cmddelall3_Click()
{
    for (QListWidget* list : {m_sheetchoose, m_biaotoulist, m_biaoweilist})
        list->clear();
}

void ChainPanel::Combo2_Click() { writeCountIntoTickedRows(m_Combo2, m_biaotoulist); }
void ChainPanel::Combo3_Click() { writeCountIntoTickedRows(m_Combo3, m_biaoweilist); }
void ChainPanel::Command2_Click() { tickAllChosen(true); }
void ChainPanel::Command3_Click() { tickAllChosen(false); }
void ChainPanel::sheetchoose_Click() { alignCurrentRow(m_sheetchoose); }
void ChainPanel::biaotoulist_Click() { alignCurrentRow(m_biaotoulist); }
void ChainPanel::biaoweilist_Click() { alignCurrentRow(m_biaoweilist); }

// Every rebuild starts each sheet from 0 header and 0 footer rows, every row ticked.
void ChainPanel::rebuildChosenSheets(Take take)
{
    // Each rebuild starts from empty lists, so earlier counts are lost.
    cmddelall3_Click();
    const int rows = m_List2->count();
    for (int r = 0; r < rows; ++r) {
        const QListWidgetItem* item = m_List2->item(r);
        // With List2 rows A ticked, B unticked and C ticked, Ticked gives sheetchoose A and C,
        // each with counts "0" and "0"; All gives all three rows.
        if (take == Take::Ticked && item->checkState() != Qt::Checked)
            continue;
        addCheckRow(m_sheetchoose, item->text());
        addCheckRow(m_biaotoulist, QStringLiteral("0"));
        addCheckRow(m_biaoweilist, QStringLiteral("0"));
    }
    // addCheckRow leaves every row unticked, so all rows are ticked here once all three lists are
    // full.
    for (QListWidget* list : {m_sheetchoose, m_biaotoulist, m_biaoweilist})
        for (int k = 0; k < list->count(); ++k)
            list->item(k)->setCheckState(Qt::Checked);
}

// A count row is matched to its sheetchoose row by position k. A missing count row is skipped, but
// its ticked sheet still counts as found.
void ChainPanel::writeCountIntoTickedRows(QComboBox* combo, QListWidget* counts)
{
    // When the signal fires this is the text of the picked item, because typed text cannot trigger
    // the signal.
    const QString count = combo->currentText();
    bool found = false;
    for (int k = 0; k < m_sheetchoose->count(); ++k) {
        if (m_sheetchoose->item(k)->checkState() != Qt::Checked)
            continue;
        if (QListWidgetItem* row = counts->item(k))
            row->setText(count);
        found = true;
    }
    // With no ticked sheet nothing is written and the message is shown, for header counts and
    // footer counts alike.
    if (!found)
        m_messages.show(window(), QStringLiteral("请 勾选 需要设置表头的工作表"), {},
                        platform::MessageBoxes::Icon::None, platform::MessageBoxes::Buttons::Ok);
    counts->viewport()->update();
}

// Only sheetchoose is ticked or unticked; the ticks on the count lists are left as they are.
void ChainPanel::tickAllChosen(bool ticked)
{
    for (int k = 0; k < m_sheetchoose->count(); ++k)
        m_sheetchoose->item(k)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// After a clear currentRow is -1, and setCurrentRow(-1) clears the current row in the other lists
// too.
void ChainPanel::alignCurrentRow(QListWidget* clicked)
{
    const int row = clicked->currentRow();
    for (QListWidget* list : {m_sheetchoose, m_biaotoulist, m_biaoweilist})
        if (list != clicked && row < list->count())
            list->setCurrentRow(row);
}

void ChainPanel::watchTicks(QListWidgetItem* item)
{
    // The tick is stored as an int from Qt::CheckState, and each later change is compared against
    // it.
    const int tick = item->checkState();
    const auto seen = m_List2Ticks.constFind(item);
    const bool known = seen != m_List2Ticks.constEnd();
    // A known row whose tick is unchanged means some other data changed, such as its text, and
    // this is ignored.
    if (known && seen.value() == tick)
        return;
    m_List2Ticks.insert(item, tick);
    // A row not seen before is only recorded here, so its first change never starts a rebuild.
    if (known)
        List2_ItemCheck();
}

} // namespace panels
