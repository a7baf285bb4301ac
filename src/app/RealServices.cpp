#include "app/RealServices.h"

#include "platform/WebSettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace app {

namespace {

platform::WebSettings readWebSettings()
{
    const QSettings settings;
    return platform::WebSettingsStore::read(settings);
}

} // namespace

platform::Paths RealServices::standardPaths()
{
#ifdef Q_OS_WIN
    const QString workRoot = QStringLiteral("C:\\OSKEL");
#else
    const QString workRoot = QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/OSKEL"));
#endif
    return platform::Paths{workRoot, QDir::toNativeSeparators(QCoreApplication::applicationDirPath())};
}

RealServices::RealServices()
    : m_services{m_messages, m_dialogs, m_desktop, m_clipboard, m_clock, standardPaths(), readWebSettings()}
{
}

} // namespace app
