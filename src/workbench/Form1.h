#pragma once

#include "platform/Services.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace panels {
class ChainPanel;
class FuzzyChainPanel;
class SheetInsertPanel;
class SumPanel;
} // namespace panels

namespace workbench {

class AboutPage;
class ExampleWindow;
class FilePage;
class LeftoverCommands;
class LegendPage;
class MaintenanceCommands;

// The main window: the menu bar, the seven pages of SSTab1, the merge settings below them and the
// hidden navigation list List12. Construction runs the start-up (Form1.Load); the window is then
// shown, centred, with page 0 in front. Closing it, or the menu item "退出", ends the process at
// once, whatever else is open.
//
// The program builds page 0 first and the other pages right after the window's first frame
// (PagesAfterFirstFrame), so the window shows sooner; their start-up state is set as they are
// built. Every page is built before anything can reach it: the accessors below, a switch of
// SSTab1's page and ensurePagesBuilt() build them at once.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    enum class PageBuilding { AllAtOnce, PagesAfterFirstFrame };

    explicit Form1(platform::Services& services, QWidget* parent = nullptr,
                   PageBuilding building = PageBuilding::AllAtOnce);
    ~Form1() override;

    static QString productTitle();  // "TolvaneEXCELQuillmere VQOSKEL8.2"
    static QSize clientSize();      // 13080 x 7935 twips in pixels

    // A product page that has not finished loading after this long is stopped and replaced by
    // the page bundled with the program.
    static constexpr int productPageTimeoutMs = 5000;

    // How the program ends. The default ends the process at once without running any handler,
    // destructor or event loop; tests replace it to watch the end without dying.
    using ProcessExit = std::function<void()>;
    void setProcessExit(ProcessExit exit);
    [[noreturn]] static void endProcessNow();

    // outputFolder: where the sheet-insert merge writes; always ends with a separator.
    const QString& outputFolder() const { return m_outputFolder; }
    // mergeOptions, read by the two chain merges.
    bool valuesOnly() const;
    bool removeEmptyRows() const;

    platform::Services& services() const { return m_services; }
    QTabWidget* SSTab1() const { return m_SSTab1; }
    QListWidget* List12() const { return m_List12; }
    // The embedded browser (a web view from the browser module, see ProductBrowser.h; a link
    // label when the module is missing): null until createBrowser(), which the window runs once it
    // is on screen, so start-up never waits for it.
    QWidget* wbc() const { return m_wbc; }
    // Creates wbc on page 6 and starts loading productPageAddress; does nothing the second time.
    void createBrowser();
    FilePage* filePage() const { return m_filePage; }
    panels::ChainPanel* chainPanel() const { return built(m_chainPanel); }
    panels::FuzzyChainPanel* fuzzyChainPanel() const { return built(m_fuzzyChainPanel); }
    panels::SheetInsertPanel* sheetInsertPanel() const { return built(m_sheetInsertPanel); }
    panels::SumPanel* sumPanel() const { return built(m_sumPanel); }
    LegendPage* legendPage() const { return built(m_legendPage); }
    AboutPage* aboutPage() const { return built(m_aboutPage); }
    ExampleWindow* exampleWindow() const { return built(m_exampleWindow); }
    MaintenanceCommands* maintenanceCommands() const { return built(m_maintenance); }
    LeftoverCommands* leftoverCommands() const { return built(m_leftovers); }

    // Builds pages 1 to 6 and the hidden commands now, with their start-up state, if they are not
    // built yet; emits pagesBuilt() when it builds them.
    void ensurePagesBuilt();
    bool pagesBuilt() const { return m_pagesBuilt; }

    // Event handlers, named after control and event.
    void List12_Click();
    void exit_Click();
    void lianxi_Click();
    void visit_Click();
    void view_Click();
    void viewfile_Click();
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Label3_Click();

signals:
    // The menu item "查看报表": the report window should be shown.
    void reportWindowRequested();
    // wbc now exists and is loading the product page.
    void browserCreated();
    // Pages 1 to 6 and the hidden commands exist and hold their start-up state.
    void pagesReady();

private slots:
    void productPageLoaded(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class T>
    T* built(T* const& member) const
    {
        // Building is invisible to callers: a page that is asked for exists.
        const_cast<Form1*>(this)->ensurePagesBuilt();
        return member;
    }
    void buildMenu();
    void buildPages(QWidget* client);
    void buildLaterPages();
    void buildOutputFrame();
    void buildMergeOptions(QWidget* client);
    void buildHiddenControls(QWidget* client);
    void buildHiddenCommands();
    void Form1_Load();
    void chooseLegendStart();
    void fillPageDefaults();
    void showAddedControls();
    void loadProductPage();
    void showBundledProductPage();
    void endProgram();

    platform::Services& m_services;
    ProcessExit m_processExit;
    QString m_outputFolder;
    QString m_pickedFolder;
    bool m_centred = false;

    QTabWidget* m_SSTab1 = nullptr;
    QListWidget* m_List12 = nullptr;
    QWidget* m_wbc = nullptr;
    QWidget* m_pageCanvas[7] = {};
    QWidget* m_page6 = nullptr;
    bool m_pagesBuilt = false;
    bool m_browserScheduled = false;
    QTimer* m_productPageTimer = nullptr;
    FilePage* m_filePage = nullptr;
    panels::ChainPanel* m_chainPanel = nullptr;
    panels::FuzzyChainPanel* m_fuzzyChainPanel = nullptr;
    panels::SheetInsertPanel* m_sheetInsertPanel = nullptr;
    panels::SumPanel* m_sumPanel = nullptr;
    LegendPage* m_legendPage = nullptr;
    AboutPage* m_aboutPage = nullptr;
    ExampleWindow* m_exampleWindow = nullptr;
    MaintenanceCommands* m_maintenance = nullptr;
    LeftoverCommands* m_leftovers = nullptr;

    QRadioButton* m_shujugs = nullptr;
    QRadioButton* m_shuju = nullptr;
    QRadioButton* m_baoliu = nullptr;
    QRadioButton* m_quchu = nullptr;
    QRadioButton* m_Option1 = nullptr;
    QRadioButton* m_Option2 = nullptr;
    QRadioButton* m_Option3 = nullptr;
    QLabel* m_Label3 = nullptr;
};

} // namespace workbench
