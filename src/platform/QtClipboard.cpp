#include "platform/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

QtClipboard::~QtClipboard()
{
    QObject::disconnect(m_watch);
}

void QtClipboard::clear()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    if (!m_watch) {
        // Any change (another program copying, or this one) makes the content unknown again.
        m_watch = QObject::connect(clipboard, &QClipboard::changed, clipboard, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                m_knownEmpty = false;
        });
    }
    if (m_knownEmpty)
        return;
    clipboard->clear();
    m_knownEmpty = true;
}

} // namespace platform
