#include "platform/Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform {

QString executableName(const QString& exeLinkTarget, const QString& firstArgument)
{
    QString target = exeLinkTarget;
    // The kernel marks an executable removed since it started; the process still runs it.
    static const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    QString name = target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.startsWith(QLatin1String("wine")) && !firstArgument.isEmpty()) {
        const qsizetype cut = std::max(firstArgument.lastIndexOf(QLatin1Char('\\')),
                                       firstArgument.lastIndexOf(QLatin1Char('/')));
        name = firstArgument.mid(cut + 1);
    }
    return name;
}

#ifdef Q_OS_LINUX

namespace {

QString readLink(const QByteArray& path)
{
    char buffer[4096];
    const ssize_t length = ::readlink(path.constData(), buffer, sizeof buffer);
    if (length <= 0 || length >= ssize_t(sizeof buffer))
        return {};
    return QFile::decodeName(QByteArray(buffer, int(length)));
}

QString firstArgument(const QByteArray& procDir)
{
    QFile file(QString::fromLatin1(procDir + "/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    return QFile::decodeName(text.left(text.indexOf('\0')));
}

// The real user id that owns the process, or -1. (/proc files report size 0: read to the end.)
long long realUid(const QByteArray& procDir)
{
    QFile file(QString::fromLatin1(procDir + "/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    const qsizetype at = text.indexOf("\nUid:");
    if (at < 0)
        return -1;
    const qsizetype end = text.indexOf('\n', at + 1);
    const QList<QByteArray> fields = text.mid(at + 5, end < 0 ? -1 : end - at - 5).simplified().split(' ');
    bool ok = false;
    const long long uid = fields.value(0).toLongLong(&ok);
    return ok ? uid : -1;
}

// The entry for one /proc folder, or an entry with id 0 when the process is not ours to end
// or has no executable (kernel threads, zombies).
Processes::Entry readEntry(std::int64_t pid)
{
    const QByteArray dir = "/proc/" + QByteArray::number(qlonglong(pid));
    if (realUid(dir) != static_cast<long long>(::getuid()))
        return {};
    const QString target = readLink(dir + "/exe");
    if (target.isEmpty())
        return {};
    return {pid, executableName(target, firstArgument(dir))};
}

class ProcFsProcesses : public Processes {
public:
    std::vector<Entry> snapshot() override
    {
        std::vector<Entry> entries;
        DIR* proc = ::opendir("/proc");
        if (!proc)
            return entries;
        std::vector<std::int64_t> ids;
        while (const dirent* item = ::readdir(proc)) {
            char* end = nullptr;
            const long long pid = std::strtoll(item->d_name, &end, 10);
            if (pid > 0 && end && *end == '\0')
                ids.push_back(pid);
        }
        ::closedir(proc);
        for (std::int64_t pid : ids) {
            Entry entry = readEntry(pid);
            if (entry.id > 0)
                entries.push_back(std::move(entry));
        }
        return entries;
    }

    bool terminate(const Entry& entry) override
    {
        if (entry.id <= 0)
            return false;
        // A pidfd pins the process: once it is open and the process still runs the same
        // executable, the signal cannot reach a newcomer that reused the id.
        const long fd = ::syscall(SYS_pidfd_open, pid_t(entry.id), 0);
        if (fd < 0) {
            if (errno != ENOSYS)
                return false;
            // Kernels before 5.3: check and signal as close together as we can.
            const Entry now = readEntry(entry.id);
            return now.id == entry.id && now.exeName == entry.exeName && ::kill(pid_t(entry.id), SIGKILL) == 0;
        }
        bool ended = false;
        const Entry now = readEntry(entry.id);
        if (now.id == entry.id && now.exeName == entry.exeName)
            ended = ::syscall(SYS_pidfd_send_signal, int(fd), SIGKILL, nullptr, 0) == 0;
        ::close(int(fd));
        return ended;
    }
};

} // namespace

Processes& systemProcesses()
{
    static ProcFsProcesses processes;
    return processes;
}

#else

namespace {

class NoProcesses : public Processes {
public:
    std::vector<Entry> snapshot() override { return {}; }
    bool terminate(const Entry&) override { return false; }
};

} // namespace

Processes& systemProcesses()
{
    static NoProcesses processes;
    return processes;
}

#endif

} // namespace platform
