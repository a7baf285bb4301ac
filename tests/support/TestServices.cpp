/*
 * Builds the services bundle from the test doubles and paths inside a temporary folder.
 */
#include "support/TestServices.h"

#include "platform/WebSettingsStore.h"

#include <QDir>

namespace testsupport {

// Members are built in declaration order, and the doubles and m_root are declared before
// m_services, so they exist when it is built; OSKEL and program are only paths under the temporary
// folder, with native separators.
TestServices::TestServices()
    : m_services{messages,
                 dialogs,
                 desktop,
                 clipboard,
                 clock,
                 platform::Paths{QDir::toNativeSeparators(m_root.path() + QStringLiteral("/OSKEL")),
                                 QDir::toNativeSeparators(m_root.path() + QStringLiteral("/program"))},
                 platform::WebSettingsStore::defaults()}
{
}

} // namespace testsupport
