#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;

namespace workbench {

// The example window: a sample worksheet whose top four rows are marked as header rows and whose
// bottom two rows are marked as footer rows, as the two chain merges count them. Modeless; it keeps
// no data of its own. "关闭" hides it; the close box destroys it (see ExampleWindow).
class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(QWidget* parent = nullptr);

    static QSize clientSize();  // 8175 x 4635 twips in pixels
    // The sample worksheet with its header and footer marks, drawn for a picture of `size`.
    static QPixmap samplePicture(const QSize& size);

    void Command2_Click();  // "关闭"

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_centred = false;
};

// Keeps at most one Form2: creates it on the first showing and after the close box destroyed it,
// and otherwise shows the hidden one again or brings the shown one to the front.
class ExampleWindow : public QObject {
    Q_OBJECT
public:
    explicit ExampleWindow(QObject* parent = nullptr);
    ~ExampleWindow() override;

    // The window, or null while none exists.
    Form2* window() const { return m_form2; }

public slots:
    // Command19.Click (chain page) and Command15.Click (fuzzy chain page).
    void show();

private:
    QPointer<Form2> m_form2;
};

} // namespace workbench
