#pragma once

#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

// Creates the window's controls with their fixed objectName, caption and twips place in `parent`.
// Later siblings stack above earlier ones, so callers create covered controls first.
namespace panels {

QGroupBox* addFrame(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                    int height);
QPushButton* addButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                       int height);
QLabel* addLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                 int height);
QRadioButton* addOption(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height);
// A list box; rows added with addCheckRow() carry a check box.
QListWidget* addList(QWidget* parent, const char* name, int left, int top, int width, int height);
// An editable combo box whose typed text never becomes an item.
QComboBox* addCombo(QWidget* parent, const char* name, int left, int top, int width, int height);
// A progress bar from 0 to 100 without text.
QProgressBar* addProgressBar(QWidget* parent, const char* name, int left, int top, int width, int height);

// Appends an unticked row.
void addCheckRow(QListWidget* list, const QString& text);

} // namespace panels
