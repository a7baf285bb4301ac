#include "workbench/MergeLauncher.h"

#include "merge/FuzzyChainMerge.h"
#include "platform/Services.h"
#include "workbench/Form1.h"
#include "workbench/Form3.h"
#include "workbench/GuiMergeHost.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QWidget>

namespace workbench {

MergeLauncher::MergeLauncher(platform::Services& services, QWidget* mainWindow, Form3& report, QObject* parent)
    : QObject(parent), m_services(services), m_mainWindow(mainWindow), m_report(report)
{
}

template <class T>
T* MergeLauncher::control(const char* name) const
{
    return m_mainWindow ? m_mainWindow->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

void MergeLauncher::connectToMainWindow()
{
    if (auto* form1 = qobject_cast<Form1*>(m_mainWindow))
        connect(form1, &Form1::reportWindowRequested, &m_report, &Form3::ShowReportWindow, Qt::UniqueConnection);
    if (auto* command8 = control<QAbstractButton>("Command8"))
        connect(command8, &QAbstractButton::clicked, this, &MergeLauncher::runFuzzyChain, Qt::UniqueConnection);
    if (auto* command18 = control<QAbstractButton>("Command18"))
        connect(command18, &QAbstractButton::clicked, this, &MergeLauncher::runSheetInsert, Qt::UniqueConnection);
    if (auto* command15 = control<QAbstractButton>("Command15"))
        connect(command15, &QAbstractButton::clicked, this, &MergeLauncher::exampleWindowRequested,
                Qt::UniqueConnection);
}

std::vector<merge::SourceRow> MergeLauncher::sourceRows() const
{
    std::vector<merge::SourceRow> rows;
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

merge::SheetInsertOptions MergeLauncher::sheetInsertOptions() const
{
    merge::SheetInsertOptions page;
    if (auto* quanbu0 = control<QRadioButton>("quanbu0"))
        page.allSheets = quanbu0->isChecked();
    if (auto* list = control<QListWidget>("charulist"))
        for (int k = 0; k < merge::SheetInsertOptions::kPositions && k < list->count(); ++k)
            page.positions[std::size_t(k)] = list->item(k)->checkState() == Qt::Checked;
    if (auto* form1 = qobject_cast<Form1*>(m_mainWindow))
        page.outputFolder = form1->outputFolder();
    return page;
}

template <class Merge>
void MergeLauncher::runOnReportWindow(std::vector<QProgressBar*> pageBars, Merge&& merge)
{
    // The page is hidden during a run, but a queued click must not start a second one inside it.
    if (m_running)
        return;
    m_running = true;
    GuiMergeHost host(m_report, m_mainWindow, m_services, std::move(pageBars));
    const merge::RunEnvironment env{m_services.paths, &m_services.clock};
    struct RunGuard {
        MergeLauncher& self;
        ~RunGuard()
        {
            self.m_report.setRunActive(false);
            self.m_running = false;
        }
    } guard{*this};
    m_report.setRunActive(true);
    merge(host, env);
    emit runFinished();
}

void MergeLauncher::runSheetInsert()
{
    const auto ask = [this](const QString& text) {
        return m_services.messages.show(&m_report, text, {}, platform::MessageBoxes::Icon::Information,
                                        platform::MessageBoxes::Buttons::YesNo)
               == platform::MessageBoxes::Answer::Yes;
    };
    runOnReportWindow({control<QProgressBar>("PBar3")},
                      [&](merge::MergeHost& host, const merge::RunEnvironment& env) {
                          merge::SheetInsertMerge(host, env, ask).run(sourceRows(), sheetInsertOptions());
                      });
}

void MergeLauncher::runFuzzyChain()
{
    runOnReportWindow({control<QProgressBar>("Prog1"), control<QProgressBar>("PBar2")},
                      [this](merge::MergeHost& host, const merge::RunEnvironment& env) {
                          merge::FuzzyChainMerge(host, env).run(sourceRows(), mergeOptions(), fuzzyChainOptions());
                      });
}

} // namespace workbench
