/*
 * Reads the merge inputs from the main window's named child controls and runs one of four merges
 * (chain, sum, sheet insert, fuzzy chain) through a GuiMergeHost that drives the chosen progress
 * bars and the report window. connectToMainWindow wires the buttons to the run slots, so it needs
 * the controls to exist already. Controls are looked up by name on every read, so a missing
 * control leaves that input at its default. Each run goes through runGuarded, which keeps
 * m_running and the report's run-active flag set for exactly the merge's duration.
 */
#include "workbench/MergeLauncher.h"

#include "merge/FuzzyChainMerge.h"
#include "platform/Services.h"
#include "workbench/Form1.h"
#include "workbench/Form2.h"
#include "workbench/Form3.h"
#include "workbench/GuiMergeHost.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QWidget>

namespace workbench {

namespace {

// The chain page also shows the progress text in its own frame Frame6.
class ChainPageHost : public GuiMergeHost {
public:
    // Only pBar1 goes to the base host; Frame6 is held apart so its title can follow the same
    // progress.
    ChainPageHost(Form3& report, QWidget* mainWindow, platform::Services& services, QProgressBar* pBar1,
                  QGroupBox* frame6)
        : GuiMergeHost(report, mainWindow, services, {pBar1}), m_frame6(frame6)
    {
    }
    void setPageProgress(int maximum, int value) override
    {
        // The base host updates the bar first, and the frame title follows with the same numbers.
        GuiMergeHost::setPageProgress(maximum, value);
        // Frame6 may have been destroyed during the run; the QPointer then reads null and only the
        // bar is updated.
        if (m_frame6)
            m_frame6->setTitle(merge::RunFrame::progressText(value - 1, maximum));
    }

private:
    QPointer<QGroupBox> m_frame6;
};

} // namespace

MergeLauncher::MergeLauncher(platform::Services& services, QWidget* mainWindow, Form3& report, QObject* parent)
    : QObject(parent), m_services(services), m_mainWindow(mainWindow), m_report(report)
{
}

template <class T>
T* MergeLauncher::control(const char* name) const
{
    // findChild searches all descendants by object name and also requires type T, so a wrong type
    // gives null just like a missing name. Without a main window every lookup is null and every
    // input keeps its default.
    return m_mainWindow ? m_mainWindow->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

void MergeLauncher::connectToMainWindow()
{
    // If the main window is not a Form1, the report and example window links are skipped, but the
    // buttons below are still wired.
    if (auto* form1 = qobject_cast<Form1*>(m_mainWindow)) {
        // Qt::UniqueConnection lets connectToMainWindow be called again without doubling any
        // connection; otherwise one click would start a slot twice.
        connect(form1, &Form1::reportWindowRequested, &m_report, &Form3::ShowReportWindow, Qt::UniqueConnection);
        if (ExampleWindow* example = form1->exampleWindow())
            connect(this, &MergeLauncher::exampleWindowRequested, example, &ExampleWindow::show, Qt::UniqueConnection);
    }
    if (auto* command8 = control<QAbstractButton>("Command8"))
        connect(command8, &QAbstractButton::clicked, this, &MergeLauncher::runFuzzyChain, Qt::UniqueConnection);
    if (auto* command1 = control<QAbstractButton>("Command1"))
        connect(command1, &QAbstractButton::clicked, this, &MergeLauncher::runChain, Qt::UniqueConnection);
    // The hidden maintenance button runs the same chain merge as the page's own start button.
    if (auto* command6 = control<QAbstractButton>("Command6"))
        connect(command6, &QAbstractButton::clicked, this, &MergeLauncher::runChain, Qt::UniqueConnection);
    if (auto* command24 = control<QAbstractButton>("Command24"))
        connect(command24, &QAbstractButton::clicked, this, &MergeLauncher::runSum, Qt::UniqueConnection);
    if (auto* command18 = control<QAbstractButton>("Command18"))
        connect(command18, &QAbstractButton::clicked, this, &MergeLauncher::runSheetInsert, Qt::UniqueConnection);
    // Signal-to-signal connection: a click re-emits exampleWindowRequested, which reaches the
    // example window only if Form1 provided one above.
    if (auto* command15 = control<QAbstractButton>("Command15"))
        connect(command15, &QAbstractButton::clicked, this, &MergeLauncher::exampleWindowRequested,
                Qt::UniqueConnection);
}

std::vector<merge::SourceRow> MergeLauncher::sourceRows() const
{
    std::vector<merge::SourceRow> rows;
    // Rows follow List1's display order, each carrying its tick state; the result is empty when
    // List1 is missing.
    if (auto* list = control<QListWidget>("List1")) {
        rows.reserve(std::size_t(list->count()));
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem* item = list->item(i);
            rows.push_back({item->text(), item->checkState() == Qt::Checked});
        }
    }
    return rows;
}

merge::MergeOptions MergeLauncher::mergeOptions() const
{
    merge::MergeOptions options;
    // Each radio button that is missing leaves the MergeOptions default in place.
    if (auto* shuju = control<QRadioButton>("shuju"))
        options.valuesOnly = shuju->isChecked();
    if (auto* quchu = control<QRadioButton>("quchu"))
        options.removeEmptyRows = quchu->isChecked();
    return options;
}

merge::FuzzyChainOptions MergeLauncher::fuzzyChainOptions() const
{
    merge::FuzzyChainOptions page;
    if (auto* quanbu = control<QRadioButton>("quanbu"))
        page.allSheets = quanbu->isChecked();
    if (auto* list = control<QListWidget>("jielonglist"))
        for (int k = 0; k < merge::FuzzyChainOptions::kPositions && k < list->count(); ++k)
            page.positions[std::size_t(k)] = list->item(k)->checkState() == Qt::Checked;
    if (auto* combo = control<QComboBox>("Combo4"))
        page.headerText = combo->currentText();
    if (auto* combo = control<QComboBox>("Combo5"))
        page.footerText = combo->currentText();
    return page;
}

QStringList MergeLauncher::firstBookSheets() const
{
    QStringList names;
    if (auto* list = control<QListWidget>("List2"))
        for (int r = 0; r < list->count(); ++r)
            names << list->item(r)->text();
    return names;
}

std::vector<merge::ChainSheet> MergeLauncher::chosenSheets() const
{
    std::vector<merge::ChainSheet> chosen;
    auto* names = control<QListWidget>("sheetchoose");
    auto* headers = control<QListWidget>("biaotoulist");
    auto* footers = control<QListWidget>("biaoweilist");
    // All three lists must exist, otherwise nothing is chosen.
    if (!names || !headers || !footers)
        return chosen;
    // The three lists are filled together; a missing count reads as no count and stops the run.
    for (int k = 0; k < names->count(); ++k) {
        // item() gives null past the end, so a shorter header or footer list yields empty strings
        // for those rows.
        const QListWidgetItem* header = headers->item(k);
        const QListWidgetItem* footer = footers->item(k);
        chosen.push_back({names->item(k)->text(), header ? header->text() : QString(),
                          footer ? footer->text() : QString()});
    }
    return chosen;
}

merge::SumChoice MergeLauncher::sumChoice() const
{
    merge::SumChoice choice;
    const auto texts = [](const QListWidget* list) {
        QStringList rows;
        // The null check lets a missing caiwu list give an empty list instead of failing.
        for (int p = 0; list && p < list->count(); ++p)
            rows << list->item(p)->text();
        return rows;
    };
    choice.firstBookSheets = texts(control<QListWidget>("caiwu0"));
    choice.sumSheets = texts(control<QListWidget>("caiwu1"));
    return choice;
}

merge::SheetInsertOptions MergeLauncher::sheetInsertOptions() const
{
    merge::SheetInsertOptions page;
    if (auto* quanbu0 = control<QRadioButton>("quanbu0"))
        page.allSheets = quanbu0->isChecked();
    if (auto* list = control<QListWidget>("charulist"))
        for (int k = 0; k < merge::SheetInsertOptions::kPositions && k < list->count(); ++k)
            page.positions[std::size_t(k)] = list->item(k)->checkState() == Qt::Checked;
    // The output folder is only known from a Form1; otherwise it keeps its default.
    if (auto* form1 = qobject_cast<Form1*>(m_mainWindow))
        page.outputFolder = form1->outputFolder();
    return page;
}

template <class Run>
void MergeLauncher::runGuarded(Run&& merge)
{
    // The page is hidden during a run, but a queued click must not start a second one inside it.
    if (m_running)
        return;
    m_running = true;
    // The guard is built before setRunActive(true), so both flags are reset even when that call or
    // the merge throws.
    struct RunGuard {
        MergeLauncher& self;
        // Runs on normal return and on an exception; in the latter case runFinished is not emitted
        // and the exception propagates to the caller.
        ~RunGuard()
        {
            self.m_report.setRunActive(false);
            self.m_running = false;
        }
    } guard{*this};
    m_report.setRunActive(true);
    merge();
    // Emitted while the guard is still alive, so a run started from a runFinished handler still
    // sees m_running set and is ignored.
    emit runFinished();
}

void MergeLauncher::runChain()
{
    runGuarded([this] {
        // Every input is read before the host exists, so the merge works on a snapshot of the
        // controls taken at the start.
        const auto rows = sourceRows();
        const auto options = mergeOptions();
        const auto names = firstBookSheets();
        const auto chosen = chosenSheets();
        ChainPageHost host(m_report, m_mainWindow, m_services, control<QProgressBar>("pBar1"),
                           control<QGroupBox>("Frame6"));
        // The merge object is a temporary that lives only for this run; it gets the paths and a
        // pointer to the shared clock.
        merge::ChainMerge(host, {m_services.paths, &m_services.clock}).run(rows, options, names, chosen);
    });
}

void MergeLauncher::runSum()
{
    runGuarded([this] {
        const auto rows = sourceRows();
        const auto choice = sumChoice();
        // The sum drives the chain page's bar, as the chain merge does.
        GuiMergeHost host(m_report, m_mainWindow, m_services, {control<QProgressBar>("pBar1")});
        merge::SumMerge(host, {m_services.paths, &m_services.clock}).run(rows, choice);
    });
}

void MergeLauncher::runSheetInsert()
{
    runGuarded([this] {
        // Questions from the merge are answered by a Yes/No box over the report window; only Yes
        // counts as true.
        const auto ask = [this](const QString& text) {
            return m_services.messages.show(&m_report, text, {}, platform::MessageBoxes::Icon::Information,
                                            platform::MessageBoxes::Buttons::YesNo)
                   == platform::MessageBoxes::Answer::Yes;
        };
        GuiMergeHost host(m_report, m_mainWindow, m_services, {control<QProgressBar>("PBar3")});
        merge::SheetInsertMerge(host, {m_services.paths, &m_services.clock}, ask).run(sourceRows(), sheetInsertOptions());
    });
}

void MergeLauncher::runFuzzyChain()
{
    runGuarded([this] {
        const auto rows = sourceRows();
        const auto options = mergeOptions();
        const auto page = fuzzyChainOptions();
        GuiMergeHost host(m_report, m_mainWindow, m_services,
                          {control<QProgressBar>("Prog1"), control<QProgressBar>("PBar2")});
        merge::FuzzyChainMerge(host, {m_services.paths, &m_services.clock}).run(rows, options, page);
    });
}

} // namespace workbench
