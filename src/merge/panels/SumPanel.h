#pragma once

#include <QGroupBox>

class QListWidget;
class QPushButton;

namespace panels {

// The sheet choice of the sum by sheet name, beside the browser on page 6 "Tolvane软件". Its
// controls are placed inside the panel's own frame, which lies wholly within the page.
class SumPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit SumPanel(QWidget* page);

    // The panel's place on the page, in twips from the tab control's top-left corner.
    static constexpr int leftTwips = 7770;
    static constexpr int topTwips = 720;
    static constexpr int widthTwips = 4965;
    static constexpr int heightTwips = 5910;

    QListWidget* caiwu0() const { return m_caiwu0; }
    QListWidget* caiwu1() const { return m_caiwu1; }
    QPushButton* Command24() const { return m_Command24; }   // "开始合并"

private:
    QListWidget* m_caiwu0 = nullptr;
    QListWidget* m_caiwu1 = nullptr;
    QPushButton* m_Command24 = nullptr;
};

} // namespace panels
