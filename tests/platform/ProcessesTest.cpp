// The process list on real processes. Every process ended here is one this test started: copies of
// /bin/sleep under names made unique by this test's process id.
#include "platform/Processes.h"
#include "workbench/MaintenanceCommands.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <unistd.h>

using platform::Processes;

// The name is the last path part of the executable link, with a ' (deleted)' suffix dropped. When
// the link is a wine loader, the last part of the argument is used instead, split on either slash
// kind. A non-wine link ignores the argument, as the python case shows.
TEST(ExecutableName, FromTheLinkOrWinesArgument)
{
    struct Case {
        const char* link;
        const char* argument;
        const char* name;
    };
    const Case cases[] = {
        {"/usr/bin/sleep", "sleep", "sleep"},
        {"/tmp/x/EXCEL.exe (deleted)", "/tmp/x/EXCEL.exe", "EXCEL.exe"},
        {"/usr/bin/wine64-preloader", "C:\\Program Files\\Microsoft Office\\EXCEL.EXE", "EXCEL.EXE"},
        {"/usr/lib/wine/wine64", "Z:/opt/app/Excel.exe", "Excel.exe"},
        {"/usr/bin/python3.11", "C:\\fake\\EXCEL.EXE", "python3.11"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::executableName(c.link, c.argument), QString::fromUtf8(c.name)) << c.link;
}

#ifdef Q_OS_LINUX

// Starts real processes that are copies of /bin/sleep in a temporary folder. They are named from a
// base holding this process id, so name matches cannot reach processes of other runs.
class OwnProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists("/bin/sleep"))
            GTEST_SKIP() << "/bin/sleep is needed";
        ASSERT_TRUE(folder.isValid());
        base = QStringLiteral("KpbnProbe%1").arg(::getpid());
    }

    // Kills every started copy still running so none outlive the test; each wait is bounded to
    // five seconds.
    void TearDown() override
    {
        for (auto& process : started) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // Starts a copy of sleep named `name`; returns its process.
    QProcess* start(const QString& name)
    {
        const QString program = folder.filePath(name);
        // A second start under the same name reuses the copy already in the folder.
        if (!QFile::exists(program)) {
            EXPECT_TRUE(QFile::copy("/bin/sleep", program));
        }
        // Owner read, write and execute are set so the copy can be started whatever permissions it
        // arrived with.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The fixture owns each QProcess, so the returned raw pointer stays valid until TearDown
        // has run.
        started.push_back(std::make_unique<QProcess>());
        QProcess* process = started.back().get();
        process->start(program, {"120"});
        EXPECT_TRUE(process->waitForStarted(10000)) << name.toStdString();
        return process;
    }

    // True only when the entry with this process id carries exactly this name; an id missing from
    // the snapshot counts as not listed.
    static bool listed(const std::vector<Processes::Entry>& entries, const QProcess* process, const QString& name)
    {
        for (const Processes::Entry& entry : entries)
            if (entry.id == process->processId())
                return entry.exeName == name;
        return false;
    }

    QTemporaryDir folder;
    QString base;
    std::vector<std::unique_ptr<QProcess>> started;
};

TEST_F(OwnProcesses, EndsOnlyTheFirstExactNameIgnoringCase)
{
    // Four copies run: two with the exact name, and two whose names contain it with an extra 'x'
    // before or after.
    const QString name = base + QStringLiteral(".Exe");
    QProcess* one = start(name);
    QProcess* two = start(name);
    QProcess* before = start(QStringLiteral("x") + name);
    QProcess* after = start(name + QStringLiteral("x"));

    Processes& processes = platform::systemProcesses();
    const auto entries = processes.snapshot();
    ASSERT_TRUE(listed(entries, one, name));
    ASSERT_TRUE(listed(entries, two, name));
    ASSERT_TRUE(listed(entries, before, "x" + name));
    // Which of the two the list yields first is the one to end.
    QProcess* first = one;
    for (const Processes::Entry& entry : entries) {
        if (entry.id == one->processId() || entry.id == two->processId()) {
            first = entry.id == one->processId() ? one : two;
            break;
        }
    }
    QProcess* second = first == one ? two : one;

    // The upper-cased name checks that matching ignores case. The ended copy reports CrashExit,
    // while the other exact-name copy and both near names must keep running.
    workbench::KillProcessByName(processes, name.toUpper());
    EXPECT_TRUE(first->waitForFinished(10000));
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(second->waitForFinished(300));
    EXPECT_EQ(before->state(), QProcess::Running);
    EXPECT_EQ(after->state(), QProcess::Running);

    // A name that only contains the running names, or is contained in them, ends nothing.
    workbench::KillProcessByName(processes, base);
    // This name has one 'x' before and two after, so it contains every running name yet must match
    // none.
    workbench::KillProcessByName(processes, "x" + name + "xx");
    EXPECT_FALSE(second->waitForFinished(300));
    EXPECT_EQ(before->state(), QProcess::Running);
    EXPECT_EQ(after->state(), QProcess::Running);
}

// terminate takes an id with the name expected for it; when the name differs it refuses and the
// process keeps running.
TEST_F(OwnProcesses, TerminateChecksTheNameAgain)
{
    QProcess* sleeper = start(base + QStringLiteral("-kept"));
    Processes& processes = platform::systemProcesses();
    EXPECT_FALSE(processes.terminate({sleeper->processId(), QStringLiteral("someone-else")}));
    EXPECT_FALSE(sleeper->waitForFinished(300));
    EXPECT_TRUE(processes.terminate({sleeper->processId(), base + QStringLiteral("-kept")}));
    EXPECT_TRUE(sleeper->waitForFinished(10000));
}

// Every listed id that still exists must show this test's real user id as the first field of its
// /proc status Uid: line.
TEST_F(OwnProcesses, ListsOnlyThisUsersProcesses)
{
    const auto entries = platform::systemProcesses().snapshot();
    ASSERT_FALSE(entries.empty());
    for (const Processes::Entry& entry : entries) {
        QFile status(QStringLiteral("/proc/%1/status").arg(entry.id));
        if (!status.open(QIODevice::ReadOnly))
            continue;  // ended since
        const QByteArray text = status.readAll();
        // The Uid: line holds the real, effective, saved and filesystem ids; simplified()
        // collapses the tabs so the first split part is the real id.
        const qsizetype at = text.indexOf("Uid:");
        ASSERT_GE(at, 0);
        EXPECT_EQ(text.mid(at + 4).simplified().split(' ').value(0).toLongLong(), qlonglong(::getuid()));
    }
}

#endif
