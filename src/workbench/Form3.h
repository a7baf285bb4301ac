#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace platform {
struct Services;
}

namespace workbench {

// The report window: the progress of a merge run and one outcome line per ticked source. A
// separate top-level window, shown modeless. It is "loaded" on first reference (list empty, caption
// empty, bar at 0); the close box hides it and unloads it, so its lines are lost, while "返回主界面"
// only hides it.
class Form3 : public QWidget {
    Q_OBJECT
public:
    // `mainWindow` is shown again when the user leaves this window. `outputFolder` gives the folder
    // that "查看文件" opens.
    Form3(platform::Services& services, QWidget* mainWindow, std::function<QString()> outputFolder = {},
          QWidget* parent = nullptr);
    ~Form3() override;

    // ---- operations of the merge runs ----
    void clearReport();
    void showModeless();
    void setProgressCaption(const QString& text);
    // A maximum at or below the minimum (0) is refused and changes nothing.
    void setBarMaximum(int maximum);
    void setBarValue(int value);
    void addReportLine(const QString& line);
    void addReportLines(const QStringList& lines);  // several at once, in order
    // An index the list does not hold leaves the selection unchanged.
    void selectReportLine(int index);

    // The file the last run wrote: "查看文件" opens its folder, and its tip names it.
    void setLastResult(const QString& path);
    const QString& lastResult() const { return m_lastResult; }

    // While a run goes on the close box does nothing.
    void setRunActive(bool active) { m_runActive = active; }
    bool isLoaded() const { return m_loaded; }

    QListWidget* List1() const { return m_List1; }
    QGroupBox* Ft() const { return m_Ft; }
    QProgressBar* PBar1() const { return m_PBar1; }

public slots:
    // The main window's menu "查看报表": shows this window, leaves the main window as it is.
    void ShowReportWindow();
    void Command2_Click();  // "返回主界面"
    void Command1_Click();  // "查看文件": the last result's folder, else the output folder
    void Command4_Click();  // "查看合并报表": lies outside the window and does nothing

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ensureLoaded();
    void Form3_Load();
    void Form3_Unload();
    void backToMainWindow();

    platform::Services& m_services;
    QWidget* m_mainWindow;
    std::function<QString()> m_outputFolder;
    QString m_lastResult;
    bool m_loaded = false;
    bool m_centred = false;
    bool m_runActive = false;

    QGroupBox* m_Ft = nullptr;
    QProgressBar* m_PBar1 = nullptr;
    QListWidget* m_List1 = nullptr;
    QPushButton* m_Command2 = nullptr;
    QPushButton* m_Command1 = nullptr;
    QPushButton* m_Command4 = nullptr;
    QPushButton* m_Command3 = nullptr;
    QGroupBox* m_Frame2 = nullptr;
    QLabel* m_xcount = nullptr;
    QLabel* m_hcount = nullptr;
};

} // namespace workbench
