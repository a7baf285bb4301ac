#include "merge/ResultFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <set>

namespace merge {

namespace {

// Anything at the name takes it: a file, a folder, a symbolic link, even one that leads nowhere
// (copying onto a dangling link would follow it, or fail).
bool nameTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString ResultFile::extensionFor(const std::vector<SourceRow>& rows)
{
    for (const SourceRow& row : rows)
        if (row.path.contains(QLatin1String(".XLSX")) || row.path.contains(QLatin1String(".xlsx")))
            return QStringLiteral(".xlsx");
    return QStringLiteral(".xls");
}

QString ResultFile::timeStamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("ddMMHHss"));
}

QString ResultFile::fileName(const QDateTime& time, const QString& extension)
{
    return QStringLiteral("VQOSKEL") + timeStamp(time) + extension;
}

QString ResultFile::templateName(const QString& extension)
{
    return extension == QLatin1String(".xlsx") ? QStringLiteral("test.xlsx") : QStringLiteral("test00.xls");
}

ResultFile::Made ResultFile::file1000(const std::vector<SourceRow>& rows, const RunEnvironment& env)
{
    Made made;
    const QString extension = extensionFor(rows);
    const QString templatePath = env.paths.programDir + QDir::separator() + templateName(extension);
    if (!QFileInfo(templatePath).isFile()) {
        made.error = QStringLiteral("找不到模板文件：") + QDir::toNativeSeparators(templatePath);
        return made;
    }
    const QString folder = env.paths.tempDir();
    if (!QDir().mkpath(folder)) {
        made.error = QStringLiteral("无法创建工作目录：") + folder;
        return made;
    }

    return copyTemplate(templatePath, folder, extension, env.clock ? env.clock->now() : QDateTime::currentDateTime());
}

ResultFile::Made ResultFile::copyTemplate(const QString& templatePath, const QString& folder,
                                          const QString& extension, const QDateTime& start)
{
    Made made;
    // The stamp repeats every minute and holds no year, so a name can be taken by an earlier
    // result. Walk forward second by second for a day; that visits every name the day can give.
    // QFile::copy never overwrites: a name taken between the check and the copy (another run of
    // the program) fails the copy, and the walk goes on with the next stamp.
    std::set<QString> tried;
    QString target;
    for (int second = 0; second < 24 * 60 * 60 && target.isEmpty(); ++second) {
        const QString name = fileName(start.addSecs(second), extension);
        if (!tried.insert(name).second || nameTaken(folder + name))
            continue;
        if (QFile::copy(templatePath, folder + name)) {
            target = folder + name;
            break;
        }
        if (!nameTaken(folder + name)) {
            made.error = QStringLiteral("无法复制模板文件到：") + QDir::toNativeSeparators(folder + name);
            return made;
        }
    }
    if (target.isEmpty()) {
        made.error = QStringLiteral("目录中已没有可用的合并文件名，请先清理：") + folder;
        return made;
    }

    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
    made.mergeBookPath = target;
    return made;
}

} // namespace merge
