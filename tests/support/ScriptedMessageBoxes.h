#pragma once

#include "platform/MessageBoxes.h"

#include <QString>

#include <deque>
#include <vector>

namespace testsupport {

// Message boxes that never appear: every box is recorded, and the answer is taken from a queue the
// test fills before the action. With the queue empty, an OK box answers Ok and a Yes/No box No.
class ScriptedMessageBoxes : public platform::MessageBoxes {
public:
    struct Shown {
        QString text;
        QString title;  // as passed: empty means the application's title
        Icon icon;
        Buttons buttons;
    };

    Answer show(QWidget* parent, const QString& text, const QString& title = {}, Icon icon = Icon::None,
                Buttons buttons = Buttons::Ok) override;

    void queueAnswer(Answer answer) { answers.push_back(answer); }
    QStringList texts() const;

    std::deque<Answer> answers;
    std::vector<Shown> shown;
};

} // namespace testsupport
