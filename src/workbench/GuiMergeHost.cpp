#include "workbench/GuiMergeHost.h"

#include "platform/Services.h"
#include "workbench/Form3.h"

#include <QApplication>
#include <QWidget>

namespace workbench {

GuiMergeHost::GuiMergeHost(Form3& report, QWidget* mainWindow, platform::Services& services,
                           std::vector<QProgressBar*> pageBars)
    : m_report(report), m_mainWindow(mainWindow), m_services(services)
{
    for (QProgressBar* bar : pageBars)
        if (bar)
            m_pageBars.emplace_back(bar);
}

void GuiMergeHost::clearReport() { m_report.clearReport(); }

void GuiMergeHost::showReportWindow()
{
    if (m_mainWindow)
        m_mainWindow->hide();
    m_report.showModeless();
}

void GuiMergeHost::returnToMainWindow()
{
    m_report.hide();
    if (m_mainWindow)
        m_mainWindow->show();
}

void GuiMergeHost::setProgressCaption(const QString& text) { m_report.setProgressCaption(text); }
void GuiMergeHost::setProgressMaximum(int maximum) { m_report.setBarMaximum(maximum); }
void GuiMergeHost::setProgressValue(int value) { m_report.setBarValue(value); }
void GuiMergeHost::addReportLine(const QString& line) { m_report.addReportLine(line); }
void GuiMergeHost::selectReportLine(int index) { m_report.selectReportLine(index); }

void GuiMergeHost::setPageProgress(int maximum, int value)
{
    for (const QPointer<QProgressBar>& bar : m_pageBars) {
        if (!bar)
            continue;
        if (maximum > bar->minimum())
            bar->setMaximum(maximum);
        if (value >= bar->minimum() && value <= bar->maximum())
            bar->setValue(value);
    }
}

void GuiMergeHost::showMessage(const QString& text, const QString& title, platform::MessageBoxes::Icon icon)
{
    QWidget* parent = m_report.isVisible() ? static_cast<QWidget*>(&m_report) : m_mainWindow;
    m_services.messages.show(parent, text, title, icon, platform::MessageBoxes::Buttons::Ok);
}

void GuiMergeHost::clearClipboard() { m_services.clipboard.clear(); }

bool GuiMergeHost::openResult(const QString& path) { return m_services.desktop.openFile(path); }

void GuiMergeHost::setBusy(bool busy)
{
    if (busy) {
        ++m_busy;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busy > 0) {
        --m_busy;
        QApplication::restoreOverrideCursor();
    }
}

void GuiMergeHost::resultWritten(const QString& path) { m_report.setLastResult(path); }

void GuiMergeHost::keepResponsive()
{
    if (m_sincePaint.isValid() && m_sincePaint.elapsed() < 15)
        return;
    // Input events are not dropped: they wait in the queue until the run returns to the event loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sincePaint.start();
}

} // namespace workbench
