/*
 * Sends report lines to standard output and failure reasons and messages to standard error; the
 * first two are flushed at once so they show while a merge is running.
 */
#include "ConsoleHost.h"

void ConsoleHost::addReportLine(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void ConsoleHost::reportFailureReason(const QString& reason)
{
    std::fprintf(stderr, "reason: %s\n", reason.toUtf8().constData());
    std::fflush(stderr);
}

void ConsoleHost::showMessage(const QString& text, const QString& title, platform::MessageBoxes::Icon)
{
    // An empty title leaves the bare text; otherwise it reads "title: text".
    const QString shown = title.isEmpty() ? text : title + QStringLiteral(": ") + text;
    std::fprintf(stderr, "message: %s\n", shown.toUtf8().constData());
}
