#pragma once

#include "MergeTestSupport.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mergetest {

// A suite whose sources one script of tests/merge/scripts writes once, into a temporary folder;
// its tests are skipped where python3 or openpyxl is missing. `Script` gives the script's name
// as `static constexpr const char* name`.
template <class Script>
class ScriptFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        bool missing = false;
        s_problem = makePythonFixtures(Script::name, s_dir->filePath("src"), "openpyxl", &missing);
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

// What a reading script of tests/merge/scripts prints about `path` as JSON; an empty document
// and the script's complaint in *error when it fails.
inline QJsonDocument readBackJson(const char* script, const QString& path, QString* error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {scriptPath(script), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput());
}

} // namespace mergetest
