#include "workbench/GuiMergeHost.h"

#include "platform/Services.h"
#include "workbench/Form3.h"

#include <QListWidget>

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

GuiMergeHost::~GuiMergeHost() { flush(); }

void GuiMergeHost::flush()
{
    if (!m_lines.isEmpty()) {
        m_report.addReportLines(m_lines);
        m_lines.clear();
    }
    if (m_select >= 0) {
        m_report.selectReportLine(m_select);
        m_select = -1;
    }
    if (m_caption) {
        m_report.setProgressCaption(*m_caption);
        m_caption.reset();
    }
    for (const BarStep& step : m_bar) {
        if (step.maximum)
            m_report.setBarMaximum(step.number);
        else
            m_report.setBarValue(step.number);
    }
    m_bar.clear();
}

void GuiMergeHost::clearReport()
{
    m_lines.clear();
    m_select = -1;
    m_listed = 0;
    m_report.clearReport();
}

void GuiMergeHost::showReportWindow()
{
    flush();
    if (m_mainWindow)
        m_mainWindow->hide();
    m_report.showModeless();
}

void GuiMergeHost::returnToMainWindow()
{
    flush();
    m_report.hide();
    if (m_mainWindow)
        m_mainWindow->show();
}

void GuiMergeHost::setProgressCaption(const QString& text) { m_caption = text; }

void GuiMergeHost::setProgressMaximum(int maximum)
{
    // Bar steps are put in in their order: whether a value fits depends on the maximum before it.
    m_bar.push_back({true, maximum});
}

void GuiMergeHost::setProgressValue(int value)
{
    if (!m_bar.empty() && !m_bar.back().maximum)
        m_bar.back().number = value;
    else
        m_bar.push_back({false, value});
}

void GuiMergeHost::addReportLine(const QString& line)
{
    if (m_lines.isEmpty() && m_select < 0)
        m_listed = m_report.List1()->count();
    m_lines << line;
    ++m_listed;
}

void GuiMergeHost::selectReportLine(int index)
{
    // As the list would answer now: an index with no line leaves the selection as it was.
    if (m_lines.isEmpty() && m_select < 0)
        m_listed = m_report.List1()->count();
    if (index >= 0 && index < m_listed)
        m_select = index;
}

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
    flush();
    QWidget* parent = m_report.isVisible() ? static_cast<QWidget*>(&m_report) : m_mainWindow;
    m_services.messages.show(parent, text, title, icon, platform::MessageBoxes::Buttons::Ok);
}

void GuiMergeHost::clearClipboard() { m_services.clipboard.clear(); }

bool GuiMergeHost::openResult(const QString& path)
{
    flush();
    return m_services.desktop.openFile(path);
}

void GuiMergeHost::setBusy(bool busy)
{
    flush();
    if (busy) {
        ++m_busy;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busy > 0) {
        --m_busy;
        QApplication::restoreOverrideCursor();
    }
}

void GuiMergeHost::resultWritten(const QString& path)
{
    flush();
    m_report.setLastResult(path);
}

void GuiMergeHost::keepResponsive()
{
    if (m_sincePaint.isValid() && m_sincePaint.elapsed() < 15)
        return;
    flush();
    // Input events are not dropped: they wait in the queue until the run returns to the event loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sincePaint.start();
}

} // namespace workbench
