#include "platform/QtDesktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace platform {

QtDesktop::QtDesktop()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // QDesktopServices starts this same opener detached and reports success as soon as it runs,
    // even when it then finds no program for the file.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty())
        m_opener = QStringList{xdgOpen};
#endif
}

QUrl QtDesktop::toUrl(const QString& target)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(target).hasMatch())
        return QUrl(target);
    return QUrl::fromLocalFile(QDir::fromNativeSeparators(target));
}

bool QtDesktop::open(const QString& target)
{
    if (target.isEmpty())
        return false;
    return QDesktopServices::openUrl(toUrl(target));
}

bool QtDesktop::openFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (m_opener.isEmpty())
        return open(path);

    // Owned by the application, not by this call: an opener that outlives the wait must not be
    // killed with it.
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(m_opener.front());
    opener->setArguments(m_opener.mid(1) << QDir::toNativeSeparators(path));
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    opener->start();
    if (!opener->waitForStarted(m_timeLimitMs)) {
        delete opener;
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (opener->state() != QProcess::NotRunning && !opener->waitForFinished(20)) {
        if (opener->state() == QProcess::NotRunning)
            break;
        if (waited.elapsed() >= m_timeLimitMs) {
            QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
            return true;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    const bool taken = opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
    delete opener;
    return taken;
}

} // namespace platform
