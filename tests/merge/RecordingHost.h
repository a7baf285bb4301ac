/*
 * Records what a merge run shows through the host interface. Each logging override appends a short
 * tag to `log` in call order, such as "line <text>", "max 5", "busy" or "open <path>", and mirrors
 * the state a window would hold into public fields that tests read after the run. `onMessage` and
 * `onBusy` let a test act at those moments inside the run. `FixedClock` returns a set time, so
 * names built from the clock repeat from run to run, and `PrintTo` makes gtest print QString
 * values in quotes.
 */
#pragma once

#include "merge/MergeHost.h"
#include "platform/Desktop.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <ostream>

// Readable failure output for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace mergetest {

// A merge host that keeps what a run showed: the report lines and selection as the report window
// would hold them, and every call in order in `log`.
class RecordingHost : public merge::MergeHost {
public:
    void clearReport() override
    {
        log << QStringLiteral("clear");
        lines.clear();
        // Clearing the lines also resets the selection, because an index into the emptied list
        // would point at nothing.
        selected = -1;
    }
    void showReportWindow() override
    {
        log << QStringLiteral("show");
        reportShown = true;
    }
    void returnToMainWindow() override
    {
        log << QStringLiteral("main");
        reportShown = false;
    }
    void setProgressCaption(const QString& text) override
    {
        log << QStringLiteral("caption ") + text;
        caption = text;
    }
    void setProgressMaximum(int maximum) override
    {
        log << QStringLiteral("max %1").arg(maximum);
        // A zero or negative maximum is still logged but leaves `barMaximum` at its last value,
        // which starts at 100.
        if (maximum > 0)
            barMaximum = maximum;
    }
    void setProgressValue(int value) override
    {
        log << QStringLiteral("value %1").arg(value);
        barValue = value;
    }
    void addReportLine(const QString& line) override
    {
        log << QStringLiteral("line ") + line;
        lines << line;
    }
    void selectReportLine(int index) override
    {
        log << QStringLiteral("select %1").arg(index);
        // An index outside the current lines is logged but ignored, so a select issued before any
        // line is added leaves `selected` at -1.
        if (index >= 0 && index < lines.size())
            selected = index;
    }
    // Page progress writes no log entry, and neither does keepResponsive, so checks on log order
    // are not affected by how often either is called.
    void setPageProgress(int maximum, int value) override
    {
        pageMaximum = maximum;
        pageValue = value;
    }
    void showMessage(const QString& text, const QString& title, platform::MessageBoxes::Icon) override
    {
        log << QStringLiteral("message ") + title + QLatin1Char('|') + text;
        messages << text;
        messageTitles << title;
        if (onMessage)
            onMessage(text);
    }
    void clearClipboard() override
    {
        log << QStringLiteral("wipe");
        ++wipes;
    }
    bool openResult(const QString& path) override
    {
        log << QStringLiteral("open ") + path;
        opened << path;
        // The return value comes from `openAccepts`, so a test can set it to false to make opening
        // the result fail.
        return openAccepts;
    }
    void keepResponsive() override { ++responsiveCalls; }
    void setBusy(bool busy) override
    {
        log << (busy ? QStringLiteral("busy") : QStringLiteral("idle"));
        if (onBusy)
            onBusy(busy);
    }
    void resultWritten(const QString& path) override
    {
        log << QStringLiteral("written ") + path;
        written << path;
    }

    // Position in the log of the first entry starting with `prefix`, -1 when none.
    int indexOfPrefix(const QString& prefix) const
    {
        // Scans from the start, so a later entry with the same prefix is never found.
        for (int i = 0; i < log.size(); ++i)
            if (log[i].startsWith(prefix))
                return i;
        return -1;
    }

    QStringList log;
    QStringList lines;
    int selected = -1;
    QString caption;
    int barMaximum = 100;
    int barValue = 0;
    int pageMaximum = 0;
    int pageValue = 0;
    QStringList messages;
    QStringList messageTitles;
    QStringList opened;
    int wipes = 0;
    int responsiveCalls = 0;
    QStringList written;
    // Runs inside showMessage, while the message would be on screen.
    std::function<void(const QString&)> onMessage;
    std::function<void(bool)> onBusy;
    bool reportShown = false;
    bool openAccepts = true;
};

class FixedClock : public platform::Clock {
public:
    explicit FixedClock(QDateTime t = QDateTime(QDate(2024, 3, 3), QTime(14, 7, 5))) : time(std::move(t)) {}
    // Returns `time` unchanged on every call; tests may reassign `time` between steps.
    QDateTime now() const override { return time; }
    QDateTime time;
};

} // namespace mergetest
