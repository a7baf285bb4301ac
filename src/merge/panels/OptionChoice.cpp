/*
 * Checks the option, then emits clicked(true) by hand so that its connected handlers run.
 */
#include "merge/panels/OptionChoice.h"

#include <QRadioButton>

namespace panels {

void choose(QRadioButton* option)
{
    option->setChecked(true);
    emit option->clicked(true);
}

} // namespace panels
