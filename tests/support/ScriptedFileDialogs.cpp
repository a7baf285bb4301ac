/*
 * File dialogs for tests that answer from queues filled in advance and record every call.
 */
#include "support/ScriptedFileDialogs.h"

#include "platform/QtFileDialogs.h"

namespace testsupport {

namespace {

QString take(std::deque<QString>& answers)
{
    // An empty queue gives an empty string, the same answer a cancelled dialog gives.
    if (answers.empty())
        return {};
    QString answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

QString ScriptedFileDialogs::openFileNames(QWidget*, const QString& filter, int maxLength)
{
    openCalls.push_back({filter, maxLength});
    return take(openAnswers);
}

QString ScriptedFileDialogs::browseForFolder(QWidget*, const QString& prompt)
{
    folderPrompts.push_back(prompt);
    return take(folderAnswers);
}

void ScriptedFileDialogs::queueOpenFiles(const QStringList& paths)
{
    // Uses the real dialog class's joining function, so the queued answer has the same form the
    // production code parses.
    openAnswers.push_back(platform::QtFileDialogs::joinPickedFiles(paths));
}

} // namespace testsupport
