#pragma once

#include "platform/Services.h"

#include <QWidget>

class QLabel;

namespace workbench {

// Page 4, "关于": the maker's logo and the links to its web site and chat contact. Covers the
// whole page; places count from the tab control's top-left corner.
class AboutPage : public QWidget {
    Q_OBJECT
public:
    AboutPage(platform::Services& services, QWidget* page);

    void Command30_Click();  // "访问我们"
    void Command31_Click();  // "QQ联系"
    void Label9_Click();     // the web link

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    platform::Services& m_services;
    QLabel* m_Label9 = nullptr;
};

} // namespace workbench
