/*
 * Tests WorkFolders: folderExists, which asks whether anything at all exists at a path, and
 * ensure, which creates the work root with its TEMP and OUT folders as given by platform::Paths.
 * Each test works inside a QTemporaryDir that is removed when it goes out of scope. The
 * expectations are that ensure can run again without touching what is already there, rebuilds a
 * missing part, passes over a file sitting where a folder should be, and never throws when nothing
 * can be made.
 */
#include "platform/Services.h"
#include "workbench/WorkFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using workbench::WorkFolders;

namespace {

// ASSERT_TRUE in a helper returns only from the helper; the calling test carries on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

bool isFolder(const QString& path)
{
    return QFileInfo(path).isDir();
}

} // namespace

TEST(WorkFolders, FolderExistsAsksOnlyWhetherThePathIsKnown)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    touch(tmp.filePath("file"));
    struct Case {
        QString path;
        bool exists;
    };
    // A trailing slash is accepted, a plain file counts as existing, a path below a file does not,
    // and an empty path is false.
    for (const Case& c : {Case{tmp.path(), true}, Case{tmp.path() + "/", true},
                          Case{tmp.filePath("file"), true}, Case{tmp.filePath("missing"), false},
                          Case{tmp.filePath("file/below"), false}, Case{QString(), false}})
        EXPECT_EQ(WorkFolders::folderExists(c.path), c.exists) << c.path.toStdString();
}

TEST(WorkFolders, CreatesRootTempAndOutOnceAndKeepsWhatIsThere)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Only the work root is given; tempDir() and outDir() are derived from it.
    const platform::Paths paths{tmp.filePath("OSKEL"), {}};
    WorkFolders::ensure(paths);
    EXPECT_TRUE(isFolder(tmp.filePath("OSKEL")));
    EXPECT_TRUE(isFolder(paths.tempDir()));
    EXPECT_TRUE(isFolder(paths.outDir()));

    // tempDir() and outDir() are joined to file names without a separator, so they end with one.
    touch(paths.tempDir() + "result.xlsx");
    touch(paths.outDir() + "kept.xls");
    WorkFolders::ensure(paths);
    EXPECT_TRUE(QFileInfo::exists(paths.tempDir() + "result.xlsx"));
    EXPECT_TRUE(QFileInfo::exists(paths.outDir() + "kept.xls"));
}

TEST(WorkFolders, RecreatesAMissingSubFolderUnderAnExistingRoot)
{
    QTemporaryDir tmp;
    const platform::Paths paths{tmp.filePath("OSKEL"), {}};
    // mkpath also makes the root, so ensure meets an existing root with TEMP present and OUT
    // missing.
    ASSERT_TRUE(QDir().mkpath(paths.tempDir()));
    WorkFolders::ensure(paths);
    EXPECT_TRUE(isFolder(paths.outDir()));
}

TEST(WorkFolders, AFileInAFoldersPlaceIsLeftAloneAndTheRestStillRuns)
{
    QTemporaryDir tmp;
    const platform::Paths paths{tmp.filePath("OSKEL"), {}};
    ASSERT_TRUE(QDir().mkpath(paths.workRoot));
    touch(paths.workRoot + "/TEMP");
    WorkFolders::ensure(paths);
    EXPECT_TRUE(QFileInfo(paths.workRoot + "/TEMP").isFile());
    EXPECT_TRUE(isFolder(paths.outDir()));
}

TEST(WorkFolders, AFolderThatCannotBeCreatedIsPassedOver)
{
    QTemporaryDir tmp;
    touch(tmp.filePath("blocker"));
    // The root's parent is a file, so nothing can be made; nothing is thrown either.
    const platform::Paths paths{tmp.filePath("blocker/OSKEL"), {}};
    EXPECT_NO_THROW(WorkFolders::ensure(paths));
    EXPECT_FALSE(WorkFolders::folderExists(paths.workRoot));
}
