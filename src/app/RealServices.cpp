#include "app/RealServices.h"

#include "platform/WebSettingsStore.h"

#include <QCoreApplication>
#include <QDir>

namespace app {

platform::Paths RealServices::standardPaths()
{
#ifdef Q_OS_WIN
    const QString workRoot = QStringLiteral("C:\\OSKEL");
#else
    const QString workRoot = QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/OSKEL"));
#endif
    return platform::Paths{workRoot, QDir::toNativeSeparators(QCoreApplication::applicationDirPath())};
}

// Every run starts from the built-in defaults: start-up reads no stored setting (on Windows that
// would be the registry), so the web addresses are fixed at build time.
RealServices::RealServices()
    : m_services{m_messages, m_dialogs, m_desktop, m_clipboard, m_clock, standardPaths(),
                 platform::WebSettingsStore::defaults()}
{
}

} // namespace app
