#pragma once

#include <QString>

class QWidget;

namespace platform {

// Modal message boxes. Windows take this by injection so tests script the answers.
class MessageBoxes {
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    virtual ~MessageBoxes() = default;
    // An empty title means the application's title, "OSKEL".
    virtual Answer show(QWidget* parent, const QString& text, const QString& title = {},
                        Icon icon = Icon::None, Buttons buttons = Buttons::Ok) = 0;
};

} // namespace platform
