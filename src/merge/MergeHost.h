#pragma once

#include "platform/MessageBoxes.h"

#include <QString>

namespace merge {

// Everything a merge run does to the screen and the desktop goes through this, so the merges run
// headless in tests and in the command-line driver. Calls arrive on the thread that runs the
// merge, in the order the run makes them.
class MergeHost {
public:
    virtual ~MergeHost() = default;

    // The report window.
    virtual void clearReport() = 0;
    // Hides the main window and shows the report window (loading it first if needed).
    virtual void showReportWindow() = 0;
    // After a run that could not start: the report window goes away, the main window comes back.
    virtual void returnToMainWindow() = 0;
    virtual void setProgressCaption(const QString& text) = 0;
    // A maximum below 1 is refused by the bar and leaves it as it was.
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
    virtual void addReportLine(const QString& line) = 0;
    // Why the source of the failure line just added was refused (the reader's own words). The
    // report window shows only the line; hosts that keep a log may show the reason after it.
    virtual void reportFailureReason(const QString& /*reason*/) {}
    // An index with no line leaves the selection as it was.
    virtual void selectReportLine(int index) = 0;

    // The merge page's own progress controls on the (hidden) main window.
    virtual void setPageProgress(int maximum, int value) = 0;

    // A modal message; returns when the user has answered it.
    virtual void showMessage(const QString& text, const QString& title,
                             platform::MessageBoxes::Icon icon) = 0;

    // Empties the desktop clipboard (never reports).
    virtual void clearClipboard() = 0;

    // Hands the written result to the desktop's program for its type. False when nothing opened it.
    virtual bool openResult(const QString& path) = 0;

    // Called at every progress step: lets the windows repaint without taking user input.
    virtual void keepResponsive() = 0;

    // The busy pointer, shown while the run works without progress steps of its own (the result
    // being written). Calls come in pairs.
    virtual void setBusy(bool /*busy*/) {}

    // The result now lies at `path`, complete: the report window keeps it within reach.
    virtual void resultWritten(const QString& /*path*/) {}
};

} // namespace merge
