/*
 * Message boxes for tests that record each box and answer from a queue, with a default that
 * depends on the buttons.
 */
#include "support/ScriptedMessageBoxes.h"

#include <QStringList>

namespace testsupport {

platform::MessageBoxes::Answer ScriptedMessageBoxes::show(QWidget*, const QString& text, const QString& title,
                                                          Icon icon, Buttons buttons)
{
    // Recorded before answering, so a box is counted even when the queue is empty.
    shown.push_back({text, title, icon, buttons});
    if (!answers.empty()) {
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Every button set other than YesNo answers Ok.
    return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

QStringList ScriptedMessageBoxes::texts() const
{
    QStringList result;
    for (const Shown& box : shown)
        result << box.text;
    return result;
}

} // namespace testsupport
