#pragma once

#include <QString>

namespace platform {
struct Paths;
}

namespace workbench {

// The work root and its TEMP and OUT folders, which every add of source files makes sure exist.
class WorkFolders {
public:
    // True when the file system knows the path: an existing folder or an existing file of that
    // name both count.
    static bool folderExists(const QString& path);

    // Creates the work root, then TEMP, then OUT where they are missing. A folder that cannot be
    // created is passed over silently; a file standing in a folder's place is left alone.
    static void ensure(const platform::Paths& paths);
};

} // namespace workbench
