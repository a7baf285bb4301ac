#pragma once

class QRadioButton;

namespace panels {

// Chooses an option button from code the way a user's click does: it becomes checked, the other
// options of its frame are unchosen, and its click handlers (connected to clicked()) run. Unlike
// QAbstractButton::click() this also works on disabled or hidden buttons.
void choose(QRadioButton* option);

} // namespace panels
