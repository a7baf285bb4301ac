/*
 * Makes sure the work root and its TEMP and OUT folders exist, creating each missing one a single
 * level at a time. Creation errors are swallowed. Existence is asked of the file system through
 * the paths that SourceFiles converts to.
 */
#include "workbench/WorkFolders.h"

#include "platform/Services.h"
#include "workbench/SourceFiles.h"

#include <QDir>

#include <filesystem>

namespace fs = std::filesystem;

namespace workbench {

namespace {

// One level only, like the system's make-directory call: a missing parent is a failure.
void createFolder(const QString& path)
{
    std::error_code ec;
    fs::create_directory(SourceFiles::toFsPath(path), ec);
}

QString withoutTrailingSeparator(QString path)
{
    // Drops trailing separators but keeps at least one character, so "/w/OSKEL//" becomes
    // "/w/OSKEL" and "/" stays "/".
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QDir::separator())))
        path.chop(1);
    return path;
}

} // namespace

bool WorkFolders::folderExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    std::error_code ec;
    const fs::file_status status = fs::status(SourceFiles::toFsPath(path), ec);
    return !ec && fs::exists(status);
}

void WorkFolders::ensure(const platform::Paths& paths)
{
    const QString root = withoutTrailingSeparator(paths.workRoot);
    const QString temp = withoutTrailingSeparator(paths.tempDir());
    const QString out = withoutTrailingSeparator(paths.outDir());
    // The root has to come first because one-level creation fails while the parent is missing.
    if (!folderExists(root)) {
        createFolder(root);
        createFolder(temp);
        createFolder(out);
    }
    if (!folderExists(temp))
        createFolder(temp);
    if (!folderExists(out))
        createFolder(out);
}

} // namespace workbench
