/*
 * Shows a modal QMessageBox built from the abstract icon, button set and title, and maps its
 * result back to an Answer; an empty title falls back to applicationTitle.
 */
#include "platform/QtMessageBoxes.h"

#include <QMessageBox>

namespace platform {

namespace {

QMessageBox::Icon toQtIcon(MessageBoxes::Icon icon)
{
    switch (icon) {
    case MessageBoxes::Icon::Information: return QMessageBox::Information;
    case MessageBoxes::Icon::Warning: return QMessageBox::Warning;
    case MessageBoxes::Icon::Critical: return QMessageBox::Critical;
    case MessageBoxes::Icon::Question: return QMessageBox::Question;
    case MessageBoxes::Icon::None: break;
    }
    // Icon::None, and any value the switch does not list, shows no icon.
    return QMessageBox::NoIcon;
}

} // namespace

QString QtMessageBoxes::applicationTitle() { return QStringLiteral("OSKEL"); }

MessageBoxes::Answer QtMessageBoxes::show(QWidget* parent, const QString& text, const QString& title, Icon icon,
                                          Buttons buttons)
{
    QMessageBox box(toQtIcon(icon), title.isEmpty() ? applicationTitle() : title, text, QMessageBox::NoButton,
                    parent);
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter picks Yes.
        box.setDefaultButton(QMessageBox::Yes);
        // Closing the box with Escape or its close button counts as No, never as Yes.
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int result = box.exec();
    // With only an Ok button, any way of closing the box reports Ok.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    // Every result other than Yes, Escape and the close button included, maps to No.
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

} // namespace platform
