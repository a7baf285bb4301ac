#pragma once

#include "platform/FileDialogs.h"

#include <QString>

#include <deque>
#include <vector>

namespace testsupport {

// File and folder choosers that never appear. Answers come from queues filled before the action;
// an empty queue answers as a cancelled dialog (empty text). Every call is recorded.
class ScriptedFileDialogs : public platform::FileDialogs {
public:
    struct OpenCall {
        QString filter;
        int maxLength;
    };

    QString openFileNames(QWidget* parent, const QString& filter, int maxLength) override;
    QString browseForFolder(QWidget* parent, const QString& prompt) override;

    // Queues the open dialog's answer for these full paths, in the classic result form.
    void queueOpenFiles(const QStringList& paths);

    std::deque<QString> openAnswers;    // raw answers, NUL-joined form
    std::deque<QString> folderAnswers;
    std::vector<OpenCall> openCalls;
    std::vector<QString> folderPrompts;
};

} // namespace testsupport
