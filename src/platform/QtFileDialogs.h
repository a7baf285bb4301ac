#pragma once

#include "platform/FileDialogs.h"

#include <QStringList>

namespace platform {

// File and folder choosers built on QFileDialog.
class QtFileDialogs : public FileDialogs {
public:
    QString openFileNames(QWidget* parent, const QString& filter, int maxLength) override;
    QString browseForFolder(QWidget* parent, const QString& prompt) override;

    // "Desc|*.a;*.b|Desc2|*.c" -> "Desc (*.a *.b);;Desc2 (*.c)". A trailing description without
    // patterns is kept as a filter of its own with no pattern list.
    static QString toQtFilter(const QString& filter);

    // The classic result text for picked files: empty for none, the full path for one, otherwise
    // the folder (native separators, no trailing separator unless a root) and each name, all
    // separated by NUL characters. Files from different folders keep their full paths as names.
    static QString joinPickedFiles(const QStringList& files);
};

} // namespace platform
