/*
 * Tests the file search: a name matcher for search patterns, a helper that cuts strings at the
 * first NUL, and the recursive walk FindFilesAPI, which hands each matching path to a sink
 * callback. The TempTree fixture makes a fresh folder under the system temp directory for every
 * test, fills it with files, folders and links, and collects the walk's rows either as full paths
 * or relative to that folder. The expectations fix the order of rows: a folder's own matches
 * first, in case-insensitive name order, then each sub-folder's tree. They also cover following
 * links, stopping at loops, and starts that cannot be searched.
 */
#include "workbench/FindFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using workbench::FindFilesAPI;
using workbench::matchesSearchPattern;

namespace {

class TempTree : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place inside the string's buffer, so root is taken from
    // pattern only after the call. The ASSERT ends the test before any body runs if no folder
    // could be made.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "findfiles-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        // UnreadableFolderContributesNothing leaves "locked" with no permissions, and remove_all
        // could not go into it, so access is given back first. The error_code overloads keep tests
        // without that folder from throwing.
        fs::permissions(root / "locked", fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }

    // Creates any missing parent folders and writes a single "x", so every file has content;
    // returns the full path.
    fs::path file(const std::string& relative)
    {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        return path;
    }
    fs::path folder(const std::string& relative)
    {
        fs::create_directories(root / relative);
        return root / relative;
    }

    // Collects the paths in the order the sink receives them; the sink always returns true, so the
    // walk is expected to report that it ran to the end.
    std::vector<std::string> walk(const fs::path& start, std::string_view pattern)
    {
        std::vector<std::string> rows;
        EXPECT_TRUE(FindFilesAPI(start, pattern, [&](const fs::path& p) {
            rows.push_back(p.string());
            return true;
        }));
        return rows;
    }
    // Paths relative to the root, to keep expectations short.
    std::vector<std::string> walkRelative(std::string_view pattern)
    {
        std::vector<std::string> rows;
        const std::string prefix = root.string() + "/";
        for (const std::string& row : walk(root, pattern)) {
            // rfind with position 0 tests only for a prefix; a row outside root is reported but
            // still cut by the prefix length.
            EXPECT_EQ(row.rfind(prefix, 0), 0u) << row;
            rows.push_back(row.substr(prefix.size()));
        }
        return rows;
    }

    fs::path root;
};

} // namespace

TEST(SearchPattern, MatchesLikeTheWindowsSearch)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // Matching ignores case on both sides, and only the last extension counts: "a.csv.xls"
    // matches, "a.xls.bak" does not. A "?" stands for exactly one character, so "abc" fails "a?".
    const Case cases[] = {
        {"a.xls", "*.xls", true},
        {"a.XLS", "*.xls", true},
        {"a.xlsx", "*.xls", true},    // short name A~1.XLS
        {"a.XLSM", "*.xls", true},
        {"a.xlsfoo", "*.xls", true},
        {"a.xl", "*.xls", false},
        {"a.xls.bak", "*.xls", false},
        {"xls", "*.xls", false},
        {"a.csv.xls", "*.xls", true},
        {".xls", "*.xls", true},
        {"a.xls", "*.XLS", true},
        {"a.csv", "*.csv", true},
        {"A.CSV", "*.csv", true},
        {"a.csvx", "*.csv", false},
        {"a.csv.txt", "*.csv", false},
        {"a.b.csv", "*.csv", true},
        {"a.xls", "*.csv", false},
        {"anything", "*", true},
        {"", "*", true},
        {"ab", "a?", true},
        {"abc", "a?", false},
        {"report-2024.csv", "report*2024*.csv", true},
        {"report-2023.csv", "report*2024*.csv", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesSearchPattern(c.name, c.pattern), c.matches) << c.name << " vs " << c.pattern;
}

TEST(StripNulls, CutsAtTheFirstNul)
{
    using namespace std::string_literals;
    struct Case {
        std::string text;
        std::string expected;
    };
    // The s suffix keeps the embedded NULs; without it the literal would end at the first NUL and
    // the case would prove nothing.
    for (const Case& c : {Case{"abc", "abc"}, Case{"ab\0cd"s, "ab"}, Case{"\0abc"s, ""},
                          Case{"", ""}, Case{"/data\0\0\0"s, "/data"}})
        EXPECT_EQ(workbench::StripNulls(c.text), c.expected);
    // The explicit length 7 (two characters, one NUL, four of "rest") keeps the NUL and the tail
    // in the QString.
    EXPECT_EQ(workbench::StripNulls(QString::fromUtf16(u"目录\0rest", 7)), QStringLiteral("目录"));
    EXPECT_EQ(workbench::StripNulls(QStringLiteral("目录")), QStringLiteral("目录"));
}

// The root's a.xls comes first although it was created after the sub-folder files; c.xlsx is found
// two levels down, and notes.txt is left out.
TEST_F(TempTree, OwnMatchesComeBeforeTheSubFolderTrees)
{
    file("sub/deeper/c.xlsx");
    file("sub/b.xls");
    file("a.xls");
    file("sub/notes.txt");
    EXPECT_EQ(walkRelative("*.xls"),
              (std::vector<std::string>{"a.xls", "sub/b.xls", "sub/deeper/c.xlsx"}));
}

TEST_F(TempTree, EachFolderIsListedInNameOrderIgnoringCase)
{
    // Created in shuffled order, so the file system's own order tells nothing.
    const std::vector<std::string> shuffled{"m.xls", "B.xls", "z10.xls", "a.XLS", "Z2.xls", "c.xlsx",
                                            "b2.xls", "_x.xls", "A1.xls", "y.xls", "D.xls", "k.xls"};
    for (const std::string& name : shuffled)
        file(name);
    for (const char* sub : {"sub_b", "Sub_A", "sub_c"}) {
        file(std::string(sub) + "/z.xls");
        file(std::string(sub) + "/A.xls");
    }
    // Upper-case order, as the Windows listing has it: "_" (0x5F) after the letters.
    const std::vector<std::string> expected{
        "a.XLS", "A1.xls", "B.xls", "b2.xls", "c.xlsx", "D.xls", "k.xls", "m.xls", "y.xls", "z10.xls",
        "Z2.xls", "_x.xls", "Sub_A/A.xls", "Sub_A/z.xls", "sub_b/A.xls", "sub_b/z.xls", "sub_c/A.xls",
        "sub_c/z.xls"};
    // Root files come before every sub-folder. "z10" sorts before "Z2" because names are compared
    // character by character and '1' is less than '2'.
    EXPECT_EQ(walkRelative("*.xls"), expected);
}

TEST_F(TempTree, AMatchingSubFolderIsListedAndWalked)
{
    // The folder named old.xls is itself a match and is reported before its contents are walked.
    file("old.xls/inner.xls");
    EXPECT_EQ(walkRelative("*.xls"), (std::vector<std::string>{"old.xls", "old.xls/inner.xls"}));
}

TEST_F(TempTree, CsvPatternFindsOnlyCsv)
{
    file("a.xls");
    file("sub/b.CSV");
    EXPECT_EQ(walkRelative("*.csv"), (std::vector<std::string>{"sub/b.CSV"}));
}

TEST_F(TempTree, FolderWithOrWithoutTrailingSeparatorGivesTheSameRows)
{
    file("a.xls");
    const std::vector<std::string> expected{(root / "a.xls").string()};
    EXPECT_EQ(walk(root, "*.xls"), expected);
    // With the trailing separator the rows are the same, so no doubled separator appears in them.
    EXPECT_EQ(walk(root.string() + "/", "*.xls"), expected);
}

TEST_F(TempTree, HiddenFilesAreListed)
{
    file(".hidden.xls");
    EXPECT_EQ(walkRelative("*.xls"), (std::vector<std::string>{".hidden.xls"}));
}

// "up" leads back to root and "self" leads to sub; each real folder is expected to be walked once,
// and the links add no rows.
TEST_F(TempTree, LinksLoopingBackAreNotWalkedAgain)
{
    file("a.xls");
    file("sub/b.xls");
    fs::create_directory_symlink(root, root / "sub" / "up");
    fs::create_directory_symlink(root / "sub", root / "sub" / "self");
    EXPECT_EQ(walkRelative("*.xls"), (std::vector<std::string>{"a.xls", "sub/b.xls"}));
}

TEST_F(TempTree, LinkedFoldersAreFollowed)
{
    file("elsewhere/e.xls");
    folder("tree");
    fs::create_directory_symlink(root / "elsewhere", root / "tree" / "link");
    std::vector<std::string> rows;
    // The row keeps the path through the link rather than the link's target.
    FindFilesAPI(root / "tree", "*.xls", [&](const fs::path& p) {
        rows.push_back(p.string());
        return true;
    });
    EXPECT_EQ(rows, (std::vector<std::string>{(root / "tree/link/e.xls").string()}));
}

TEST_F(TempTree, WhatCannotBeSearchedContributesNothing)
{
    const fs::path aFile = file("plain.xlsx");
    const std::string tooLong = root.string() + "/" + std::string(5000, 'd');
    // Starts that are a file, a missing path, a name far beyond the usual 255-byte limit, and an
    // empty path all yield no rows, and the walk still reports that it finished.
    for (const fs::path& start : {aFile, root / "missing", fs::path(tooLong), fs::path()})
        EXPECT_TRUE(walk(start, "*.xls").empty()) << start;
}

TEST_F(TempTree, UnreadableFolderContributesNothing)
{
    // The superuser can read the locked folder anyway, so the expectation would not hold.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    file("a.xls");
    file("locked/b.xls");
    fs::permissions(root / "locked", fs::perms::none);
    EXPECT_EQ(walkRelative("*.xls"), (std::vector<std::string>{"a.xls"}));
}

TEST_F(TempTree, TheSinkCanStopTheWalk)
{
    file("a/1.xls");
    file("b/2.xls");
    file("c/3.xls");
    int delivered = 0;
    // On the second file ++delivered gives 2, and 2 < 2 is false, so the sink stops the walk
    // there: the third file is never delivered and the walk returns false.
    EXPECT_FALSE(FindFilesAPI(root, "*.xls", [&](const fs::path&) { return ++delivered < 2; }));
    EXPECT_EQ(delivered, 2);
}
