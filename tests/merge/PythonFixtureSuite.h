#pragma once

#include "MergeTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mergetest {

// A test suite whose sources a script of tests/merge/scripts writes once, into a private folder;
// its tests are skipped where python3 or one of the modules is missing. A suite derives with
// its script and modules:
//     constexpr char kScript[] = "make_x_files.py", kModules[] = "openpyxl";
//     class XFiles : public mergetest::PythonFixtureSuite<kScript, kModules> {};
template <const char* Script, const char* Modules>
class PythonFixtureSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        bool missing = false;
        s_problem = makePythonFixtures(Script, s_dir->filePath("src"), Modules, &missing);
        s_missing = missing;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        if (s_missing)
            GTEST_SKIP() << s_problem.toStdString();
        ASSERT_TRUE(s_problem.isEmpty()) << s_problem.toStdString();
    }
    static QString src(const QString& name) { return s_dir->filePath("src/" + name); }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QString s_problem;
    static inline bool s_missing = false;
};

} // namespace mergetest
