#pragma once

#include "merge/MergeHost.h"

#include <cstdio>

// A merge host for the command line: report lines go to standard output as they come, messages to
// standard error; windows, progress and the clipboard are ignored and nothing is opened.
class ConsoleHost : public merge::MergeHost {
public:
    void clearReport() override {}
    void showReportWindow() override {}
    void returnToMainWindow() override {}
    void setProgressCaption(const QString&) override {}
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void addReportLine(const QString& line) override;
    // After the failure line, on standard error, so a suite of damaged files can be sorted.
    void reportFailureReason(const QString& reason) override;
    void selectReportLine(int) override {}
    void setPageProgress(int, int) override {}
    void showMessage(const QString& text, const QString& title, platform::MessageBoxes::Icon icon) override;
    void clearClipboard() override {}
    bool openResult(const QString&) override { return true; }
    void keepResponsive() override {}
};
