#pragma once

#include <QString>

class QListWidget;

namespace sheet {
class Worksheet;
}

namespace workbench {

// Procedures of the main window that no code calls. Those that read objects no code assigns (a
// workbook, a list) get them as arguments here; with nothing given they do nothing.

// Unticks every ticked row of a check-box list; rows, texts and order stay.
void UncheckList(QListWidget* list);

// "be" when a row of `list` equals `text` exactly (searched from the last row up), "notbe" when
// the list has rows and none equals it, an empty text when it has none or there is no list.
QString ListHasText(const QListWidget* list, const QString& text);

// wjm's file name of a source path: the part after the last "\" (or "/"), without ".xlsx" when the
// name contains ".xlsx" or ".XLSX" (its last five characters go), else without its last four.
QString wjmFileName(const QString& path);

// wjm: the source files' names (wjmFileName of every row of List1, ticked or not) in column 1 of
// `sheet`, row 0 of the list in row 2; then column 1 fitted to its text, cell (2, 2) selected and
// row 0 of List1 ticked. The window gives it no worksheet, and without one it does nothing.
void wjm(QListWidget* List1, sheet::Worksheet* sheet);

// Procedures with empty bodies.
inline void NoOperation() {}
inline void fout() {}
inline void closeexcel() {}

} // namespace workbench
