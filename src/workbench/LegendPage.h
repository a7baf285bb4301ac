#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QRadioButton;

namespace workbench {

// Page 5, "功能图例": one explanation of a merge mode at a time, chosen by the option buttons of
// Frame24. Covers the whole page; places count from the tab control's top-left corner.
class LegendPage : public QWidget {
    Q_OBJECT
public:
    explicit LegendPage(QWidget* page);

    QRadioButton* Option4() const { return m_Option4; }
    QRadioButton* Option5() const { return m_Option5; }
    QRadioButton* Option6() const { return m_Option6; }
    QRadioButton* Option7() const { return m_Option7; }

    // The legend switch: each shows its mode's display when its option is chosen.
    void Option4_Click();
    void Option5_Click();
    void Option6_Click();
    void Option7_Click();

private:
    using PictureDrawing = QPixmap (*)(const QSize&);
    // One explanation frame: its picture and its element of the label array Label2. The rects
    // hold twips (left, top, width, height) inside the frame.
    QGroupBox* addExplanation(const char* frameName, const QString& caption, const char* pictureName,
                              PictureDrawing drawPicture, QRect pictureTwips, int labelIndex, const QString& text,
                              QRect labelTwips);

    QRadioButton* m_Option4 = nullptr;
    QRadioButton* m_Option5 = nullptr;
    QRadioButton* m_Option6 = nullptr;
    QRadioButton* m_Option7 = nullptr;
    QGroupBox* m_fenbiao = nullptr;
    QGroupBox* m_jielong = nullptr;
    QGroupBox* m_charu = nullptr;
    QLabel* m_qiuhe = nullptr;
};

} // namespace workbench
