#pragma once

#include <QString>

class QWidget;

namespace platform {

// File and folder choosers.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // Multi-select open dialog. The result has the shape of the classic Windows one: empty when
    // cancelled; one full path when one file was picked; otherwise the folder, then each picked
    // name, separated by NUL characters ('\0'). `filter` is "Description|pattern;pattern".
    // `maxLength` is the size of the classic dialog's text buffer; a dialog without such a buffer
    // returns every picked file.
    virtual QString openFileNames(QWidget* parent, const QString& filter, int maxLength) = 0;

    // Folder browser showing `prompt` above the tree; only file-system folders can be confirmed.
    // Returns the chosen folder's path (no trailing separator unless it is a root), or an empty
    // text when cancelled or when the choice has no file-system path.
    virtual QString browseForFolder(QWidget* parent, const QString& prompt) = 0;
};

} // namespace platform
