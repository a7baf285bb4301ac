/*
 * Creates the panels' Qt controls, parented to the given widget so the parent owns them. Each
 * helper sets the object name, places the control by twip coordinates through placeTwips, and
 * adjusts the control's defaults where the panels need it.
 */
#include "merge/panels/Controls.h"

#include "merge/panels/Twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace panels {

namespace {

template <class Widget>
Widget* placed(Widget* widget, const char* name, int left, int top, int width, int height)
{
    // Names are taken as Latin-1, so they must be plain ASCII.
    widget->setObjectName(QString::fromLatin1(name));
    placeTwips(widget, left, top, width, height);
    return widget;
}

} // namespace

QGroupBox* addFrame(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                    int height)
{
    return placed(new QGroupBox(caption, parent), name, left, top, width, height);
}

QPushButton* addButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                       int height)
{
    auto* button = placed(new QPushButton(caption, parent), name, left, top, width, height);
    // With autoDefault off, Return does not press the button when it has focus inside a dialog.
    button->setAutoDefault(false);
    return button;
}

QLabel* addLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                 int height)
{
    return placed(new QLabel(caption, parent), name, left, top, width, height);
}

QRadioButton* addOption(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height)
{
    return placed(new QRadioButton(caption, parent), name, left, top, width, height);
}

QListWidget* addList(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    return placed(new QListWidget(parent), name, left, top, width, height);
}

QComboBox* addCombo(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* combo = placed(new QComboBox(parent), name, left, top, width, height);
    // The combo is editable so text can be typed, and NoInsert keeps typed text from ever being
    // added as an item.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QProgressBar* addProgressBar(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* bar = placed(new QProgressBar(parent), name, left, top, width, height);
    // The bar runs from 0 to 100, starts empty and shows no percentage text.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

void addCheckRow(QListWidget* list, const QString& text)
{
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Setting a check state explicitly makes the check box appear, because an item with no check
    // state shows none.
    item->setCheckState(Qt::Unchecked);
}

} // namespace panels
