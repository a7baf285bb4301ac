#pragma once

#include "platform/MessageBoxes.h"

namespace platform {

// Message boxes shown with QMessageBox, modal to `parent` (or to the application when null).
class QtMessageBoxes : public MessageBoxes {
public:
    Answer show(QWidget* parent, const QString& text, const QString& title = {}, Icon icon = Icon::None,
                Buttons buttons = Buttons::Ok) override;

    // The caption of a box shown without a title of its own.
    static QString applicationTitle();
};

} // namespace platform
