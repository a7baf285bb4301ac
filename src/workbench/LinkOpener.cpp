#include "workbench/LinkOpener.h"

#include "platform/Services.h"

namespace workbench {

QString noOpenerMessage(const QString& address)
{
    return QStringLiteral("没有可以打开这个链接的程序，请手动打开：\r\n\r\n%1").arg(address);
}

void openLink(platform::Services& services, QWidget* parent, const QString& address)
{
    if (!services.desktop.open(address))
        services.messages.show(parent, noOpenerMessage(address), QString(),
                               platform::MessageBoxes::Icon::Information);
}

} // namespace workbench
