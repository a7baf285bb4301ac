#pragma once

#include "merge/MergeHost.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

namespace platform {
struct Services;
}

namespace workbench {

class Form3;

// The merge host on the real windows: the report window, the main window it replaces during a
// run, the merge page's own progress bars, and the desktop services.
class GuiMergeHost : public merge::MergeHost {
public:
    GuiMergeHost(Form3& report, QWidget* mainWindow, platform::Services& services,
                 std::vector<QProgressBar*> pageBars = {});
    // Whatever the run wrote last reaches the report window.
    ~GuiMergeHost() override;

    void clearReport() override;
    void showReportWindow() override;
    void returnToMainWindow() override;
    void setProgressCaption(const QString& text) override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    void addReportLine(const QString& line) override;
    void selectReportLine(int index) override;
    void setPageProgress(int maximum, int value) override;
    void showMessage(const QString& text, const QString& title, platform::MessageBoxes::Icon icon) override;
    void clearClipboard() override;
    bool openResult(const QString& path) override;
    // Paints what changed, at most every few milliseconds; user input waits for the run's end.
    void keepResponsive() override;
    void setBusy(bool busy) override;
    void resultWritten(const QString& path) override;

    // Puts what the run wrote since the last repaint into the report window.
    void flush();

private:
    // The report window's list, caption and bar are written in bulk just before each repaint:
    // adding and selecting a line one by one lays out and scrolls the list at every row, which
    // costs more than merging a small source. What each repaint shows is the same.
    struct BarStep {
        bool maximum;
        int number;
    };

    Form3& m_report;
    QStringList m_lines;
    int m_select = -1;
    int m_listed = 0;  // lines the list holds, counting those not yet put in
    std::optional<QString> m_caption;
    std::vector<BarStep> m_bar;
    QWidget* m_mainWindow;
    platform::Services& m_services;
    std::vector<QPointer<QProgressBar>> m_pageBars;
    QElapsedTimer m_sincePaint;
    int m_busy = 0;
};

} // namespace workbench
