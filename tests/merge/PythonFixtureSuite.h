#pragma once

#include "MergeTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mergetest {

// A suite whose sources one python script writes once for all its tests: `Derived::kScript`
// with `Derived::kModules`. Tests skip where python or a module is missing.
template <class Derived>
class PythonFixtureSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        bool missing = false;
        s_problem = makePythonFixtures(Derived::kScript, s_dir->filePath("src"), Derived::kModules, &missing);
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

// What a python reader script of tests/merge/scripts prints as JSON about `path`; an empty
// document with *error set when it fails.
inline QJsonDocument scriptJsonDocument(const char* script, const QString& path, QString* error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {scriptPath(script), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput());
}

// The same for scripts that print an array.
inline QJsonArray scriptJson(const char* script, const QString& path, QString* error)
{
    return scriptJsonDocument(script, path, error).array();
}

} // namespace mergetest
