/*
 * Adapts classic Windows chooser conventions to QFileDialog. toQtFilter rewrites the
 * pipe-separated filter into Qt's double-semicolon form, and joinPickedFiles packs the picked
 * paths into the NUL-separated text that openFileNames returns. browseForFolder returns the chosen
 * folder cleaned and in native separators.
 */
#include "platform/QtFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace platform {

QString QtFileDialogs::toQtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts come in description and pattern pairs; an empty filter gives one empty part, and so an
    // empty result.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        if (i + 1 >= parts.size()) {
            if (!description.isEmpty())
                filters << description;
            break;
        }
        // "Excel|*.xls;*.xlsx" becomes "Excel (*.xls *.xlsx)"; empty pieces between semicolons are
        // dropped.
        const QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

QString QtFileDialogs::joinPickedFiles(const QStringList& files)
{
    if (files.isEmpty())
        return {};
    if (files.size() == 1)
        return QDir::toNativeSeparators(files.first());

    // The first file's folder is the common folder; on Unix, /a/x.xls and /a/y.xls give /a, x.xls
    // and y.xls joined by NULs.
    const QString folder = QFileInfo(files.first()).absolutePath();
    QStringList parts{QDir::toNativeSeparators(folder)};
    for (const QString& file : files) {
        const QFileInfo info(file);
        parts << (info.absolutePath() == folder ? info.fileName() : QDir::toNativeSeparators(file));
    }
    return parts.join(QChar(u'\0'));
}

QString QtFileDialogs::openFileNames(QWidget* parent, const QString& filter, int /*maxLength*/)
{
    // The classic dialog's text buffer is what limits its picks; this dialog has none, so every
    // picked file comes back. The filter's description already names its patterns.
    const QStringList files = QFileDialog::getOpenFileNames(parent, QString(), QString(), toQtFilter(filter),
                                                            nullptr, QFileDialog::HideNameFilterDetails);
    return joinPickedFiles(files);
}

QString QtFileDialogs::browseForFolder(QWidget* parent, const QString& prompt)
{
    const QString folder = QFileDialog::getExistingDirectory(parent, prompt, QString(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return {};
    // cleanPath drops a trailing separator except on a root.
    return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

} // namespace platform
