#include "platform/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

void QtClipboard::clear()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear();
}

} // namespace platform
