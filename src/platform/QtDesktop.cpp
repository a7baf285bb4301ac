#include "platform/QtDesktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QRegularExpression>

namespace platform {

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

} // namespace platform
