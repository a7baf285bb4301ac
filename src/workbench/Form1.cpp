#include "workbench/Form1.h"

#include "merge/panels/ChainPanel.h"
#include "merge/panels/Controls.h"
#include "merge/panels/FuzzyChainPanel.h"
#include "merge/panels/OptionChoice.h"
#include "merge/panels/PageCanvas.h"
#include "merge/panels/SheetInsertPanel.h"
#include "merge/panels/SumPanel.h"
#include "merge/panels/Twips.h"
#include "platform/WebSettingsStore.h"
#include "workbench/AboutPage.h"
#include "workbench/FilePage.h"
#include "workbench/Form2.h"
#include "workbench/LeftoverCommands.h"
#include "workbench/LegendPage.h"
#include "workbench/LinkOpener.h"
#include "workbench/MaintenanceCommands.h"
#include "workbench/SourceFiles.h"
// The browser module, loaded once the window shows.
#include "workbench/ProductBrowser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

// The resources live in a static library; without this their registration would be dropped.
static void initResources() { Q_INIT_RESOURCE(resources); }

namespace workbench {

using panels::addFrame;
using panels::addLabel;
using panels::addList;
using panels::addOption;
using panels::choose;
using panels::placeTwips;

namespace {

constexpr int kClientWidthTwips = 13080;
constexpr int kClientHeightTwips = 7935;

// List12: its rows and the page each brings to the front; -1 marks a heading.
struct NavigationRow {
    const char* text;
    int page;
};
constexpr NavigationRow kNavigationRows[] = {
    {"选择文件", 0},
    {"财务报表功能", -1},
    {"    按表名合并（数据求和）", 6},
    {"    按表名合并（数据接龙）", 1},
    {"一般功能", -1},
    {"    模糊合并文件（数据接龙，不区分表名）", 2},
    {"    合并文件（表格依次插入合并文件中）", 3},
    {"其他", -1},
    {"    关于", 4},
    {"    说明图例", 5},
};

QString separator() { return QString(QDir::separator()); }

} // namespace

Form1::Form1(platform::Services& services, QWidget* parent, PageBuilding building)
    : QMainWindow(parent)
    , m_services(services)
    , m_processExit(&Form1::endProcessNow)
{
    initResources();
    setObjectName(QStringLiteral("Form1"));
    // Fixed single border: system menu and minimise, no maximise, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(clientSize());
    setCentralWidget(client);

    // Page 0 before the menu bar: the bar's first icon loads Qt's image plugins, which start-up
    // may be loading on another thread meanwhile.
    buildPages(client);
    buildMenu();
    buildMergeOptions(client);
    buildHiddenControls(client);
    if (building == PageBuilding::AllAtOnce)
        buildLaterPages();
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    setWindowTitle(productTitle());
    Form1_Load();
    // A page that was not built yet is built before it comes to the front.
    connect(m_SSTab1, &QTabWidget::currentChanged, this, &Form1::ensurePagesBuilt);
}

Form1::~Form1() = default;

QString Form1::productTitle() { return QStringLiteral("TolvaneEXCELQuillmere VQOSKEL8.2"); }

QSize Form1::clientSize() { return panels::twipsRect(0, 0, kClientWidthTwips, kClientHeightTwips).size(); }

void Form1::setProcessExit(ProcessExit exit) { m_processExit = std::move(exit); }

void Form1::endProcessNow() { std::_Exit(0); }

bool Form1::valuesOnly() const { return m_shuju->isChecked(); }
bool Form1::removeEmptyRows() const { return m_quchu->isChecked(); }

void Form1::buildMenu()
{
    struct MenuItem {
        const char* name;
        const char* caption;
        bool visible;
        bool enabled;
        void (Form1::*handler)();
    };
    const MenuItem items[] = {
        {"help", "帮助", false, true, nullptr},
        {"lianxi", "QQ联系", true, true, &Form1::lianxi_Click},
        {"viewfile", "查看合并文件", false, false, &Form1::viewfile_Click},
        {"view", "查看报表", true, true, &Form1::view_Click},
        {"visit", "访问我们", true, true, &Form1::visit_Click},
        {"about", "关于", false, true, nullptr},
        {"exit", "退出", true, true, &Form1::exit_Click},
    };
    QMenuBar* bar = menuBar();
    // Kept inside the window so the client area stays where the layout figures put it.
    bar->setNativeMenuBar(false);
    for (const MenuItem& item : items) {
        QAction* action = bar->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setVisible(item.visible);
        action->setEnabled(item.enabled);
        if (item.handler)
            connect(action, &QAction::triggered, this, item.handler);
    }
}

void Form1::buildPages(QWidget* client)
{
    m_SSTab1 = new QTabWidget(client);
    m_SSTab1->setObjectName(QStringLiteral("SSTab1"));
    placeTwips(m_SSTab1, 120, 120, panels::tabControlWidthTwips, panels::tabControlHeightTwips);
    // The whole tab row comes with the first frame; the pages behind tabs 1 to 6 may be filled later.
    const char* const captions[] = {"选择文件", "分表组合模式（按表名）", "接龙模式（不区分工作表名）",
                                    "插入模式（工作表独立）", "关于", "功能图例", "Tolvane软件"};
    for (int i = 0; i < 7; ++i) {
        auto* page = new panels::PageCanvas;
        m_SSTab1->addTab(page, QString::fromUtf8(captions[i]));
        m_pageCanvas[i] = page->canvas();
    }
    // Page 6: the browser (created once the window shows) and the sum panel beside it.
    m_page6 = m_pageCanvas[6];

    m_filePage = new FilePage(m_services, m_pageCanvas[0]);
    buildOutputFrame();

    m_productPageTimer = new QTimer(this);
    m_productPageTimer->setSingleShot(true);
    connect(m_productPageTimer, &QTimer::timeout, this, &Form1::showBundledProductPage);
}

void Form1::buildLaterPages()
{
    // Set first: the accessors that the pages' code may call must not build again.
    m_pagesBuilt = true;
    m_chainPanel = new panels::ChainPanel(m_pageCanvas[1], m_services.messages);
    m_fuzzyChainPanel = new panels::FuzzyChainPanel(m_pageCanvas[2]);
    m_sheetInsertPanel = new panels::SheetInsertPanel(m_pageCanvas[3]);
    m_aboutPage = new AboutPage(m_services, m_pageCanvas[4]);
    m_legendPage = new LegendPage(m_pageCanvas[5]);
    m_sumPanel = new panels::SumPanel(m_page6);

    FilePage::LinkedLists lists;
    lists.List2 = m_chainPanel->List2();
    lists.caiwu0 = m_sumPanel->caiwu0();
    lists.sheetchoose = m_chainPanel->sheetchoose();
    lists.biaotoulist = m_chainPanel->biaotoulist();
    lists.biaoweilist = m_chainPanel->biaoweilist();
    lists.pBar1 = m_chainPanel->pBar1();
    m_filePage->setLinkedLists(lists);

    buildHiddenCommands();
}

void Form1::ensurePagesBuilt()
{
    if (m_pagesBuilt)
        return;
    buildLaterPages();
    // Their part of the start-up (Form1_Load), in its order.
    chooseLegendStart();
    fillPageDefaults();
    showAddedControls();
    emit pagesReady();
}

void Form1::showAddedControls()
{
    // A control added to a container that is already on screen stays hidden until it is shown
    // (one added to a page that has not been shown yet appears with the page by itself).
    const QList<QWidget*> all = findChildren<QWidget*>();
    for (QWidget* control : all) {
        if (!control->isWindow() && control->parentWidget() && control->parentWidget()->isVisible()
            && control->testAttribute(Qt::WA_WState_Hidden)
            && !control->testAttribute(Qt::WA_WState_ExplicitShowHide))
            control->show();
    }
}

void Form1::buildOutputFrame()
{
    // Frame8 lies inside Frame5 within List1's rectangle, so the list covers it.
    QWidget* frame5 = m_filePage->Frame5() ? static_cast<QWidget*>(m_filePage->Frame5()) : m_filePage;
    QGroupBox* frame8 = addFrame(frame5, "Frame8", QStringLiteral("输出设置"), 6480, 3720, 2775, 1575);
    m_Option1 = addOption(frame8, "Option1", QStringLiteral("默认目录"), 240, 300, 1575, 255);
    m_Option3 = addOption(frame8, "Option3", QStringLiteral("指定目录"), 240, 600, 1575, 255);
    m_Option2 = addOption(frame8, "Option2", QStringLiteral("与源Excel文件同目录"), 240, 900, 2415, 255);
    m_Label3 = addLabel(frame8, "Label3", QStringLiteral("点击查看合并结果"), 240, 1200, 1815, 255);
    QFont underlined = m_Label3->font();
    underlined.setUnderline(true);
    m_Label3->setFont(underlined);
    m_Label3->setCursor(Qt::PointingHandCursor);
    m_Label3->installEventFilter(this);
    if (QListWidget* list1 = m_filePage->List1())
        frame8->stackUnder(list1);

    connect(m_Option1, &QRadioButton::clicked, this, &Form1::Option1_Click);
    connect(m_Option2, &QRadioButton::clicked, this, &Form1::Option2_Click);
    connect(m_Option3, &QRadioButton::clicked, this, &Form1::Option3_Click);
}

void Form1::buildMergeOptions(QWidget* client)
{
    // Below the pages, whatever page is in front. No handlers: the merges read the choice.
    QGroupBox* frame20 = addFrame(client, "Frame20", QStringLiteral("合并设置"), 120, 7080, 6735, 735);
    m_shujugs = addOption(frame20, "shujugs", QStringLiteral("合并表保留公式和数值"), 720, 360, 2175, 195);
    m_shuju = addOption(frame20, "shuju", QStringLiteral("合并表仅保留数值"), 3600, 360, 1935, 195);
    QGroupBox* frame21 = addFrame(client, "Frame21", QStringLiteral("合并表的空行"), 6960, 7080, 6015, 735);
    m_baoliu = addOption(frame21, "baoliu", QStringLiteral("保留"), 840, 360, 735, 195);
    m_quchu = addOption(frame21, "quchu", QStringLiteral("去除"), 2160, 360, 735, 195);
}

void Form1::buildHiddenControls(QWidget* client)
{
    // All of these lie below or right of the client area and are never seen.
    m_List12 = addList(client, "List12", 0, 8400, 495, 930);
    QFont font = m_List12->font();
    font.setFamilies({QStringLiteral("微软雅黑"), font.family()});
    font.setPointSizeF(10.5);
    m_List12->setFont(font);
    QPalette colours = m_List12->palette();
    colours.setColor(QPalette::Base, QColor(0, 0, 192));
    colours.setColor(QPalette::Text, QApplication::palette("QMenu").color(QPalette::WindowText));
    m_List12->setPalette(colours);
    // Off the window: it must never take the focus, and only a click on a row navigates (arrow
    // keys would switch pages unseen).
    m_List12->setFocusPolicy(Qt::NoFocus);
    connect(m_List12, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item && m_List12->currentItem() != item)
            m_List12->setCurrentItem(item);
        List12_Click();
    });

    addList(client, "List11", 600, 8400, 1215, 615);
    auto* combo6 = new QComboBox(client);
    combo6->setObjectName(QStringLiteral("Combo6"));
    placeTwips(combo6, 2040, 8400, 1215, 315);
    addLabel(client, "Picture1", QString(), 13200, 600, 975, 975);
    auto* text8 = new QLineEdit(client);
    text8->setObjectName(QStringLiteral("Text8"));
    placeTwips(text8, 3480, 8400, 1215, 315);
}

void Form1::buildHiddenCommands()
{
    m_exampleWindow = new ExampleWindow(this);
    connect(m_chainPanel->Command19(), &QPushButton::clicked, m_exampleWindow, &ExampleWindow::show);
    m_maintenance = new MaintenanceCommands(m_services, m_filePage->Frame5(), m_chainPanel, this);
    m_leftovers = new LeftoverCommands(m_services, m_filePage->Frame5(), m_chainPanel, [this] {
        QStringList paths;
        const SourceFiles& files = m_filePage->sourceFiles();
        for (int row = 0; row < files.count(); ++row)
            paths << files.path(row);
        return paths;
    }, this);
}

void Form1::Form1_Load()
{
    for (const NavigationRow& row : kNavigationRows)
        m_List12->addItem(QString::fromUtf8(row.text));

    // The steps on pages 1 to 6 wait for the pages when those come after the first frame.
    if (m_pagesBuilt)
        chooseLegendStart();
    choose(m_baoliu);
    m_SSTab1->setCurrentIndex(0);
    // The browser and its page come once the window is on screen (createBrowser): starting the
    // browser engine takes seconds, and start-up does not wait for the page.
    choose(m_shujugs);
    choose(m_Option1);
    m_outputFolder = m_services.paths.outDir();

    if (m_pagesBuilt)
        fillPageDefaults();

    // A horizontal scroll range of 1500 pixels, and List1 above the rest of Frame5.
    m_filePage->sourceFiles().setHorizontalExtent(1500);
    if (QListWidget* list1 = m_filePage->List1())
        list1->raise();
}

void Form1::chooseLegendStart() { choose(m_legendPage->Option4()); }

void Form1::fillPageDefaults()
{
    QComboBox* const combos[] = {m_chainPanel->Combo2(), m_chainPanel->Combo3(), m_fuzzyChainPanel->Combo4(),
                                 m_fuzzyChainPanel->Combo5()};
    for (int i = 0; i <= 30; ++i) {
        for (QComboBox* combo : combos)
            combo->addItem(QString::number(i));
        const QString row = QStringLiteral("第-%1-工作表").arg(i + 1);
        panels::addCheckRow(m_fuzzyChainPanel->jielonglist(), row);
        panels::addCheckRow(m_sheetInsertPanel->charulist(), row);
    }
    const char* const texts[] = {"1", "1", "0", "0"};
    for (int i = 0; i < 4; ++i) {
        // Filling selected the first item; the starting texts select none.
        combos[i]->setCurrentIndex(-1);
        combos[i]->setEditText(QString::fromLatin1(texts[i]));
    }

    choose(m_fuzzyChainPanel->quanbu());
    choose(m_sheetInsertPanel->quanbu0());
}

void Form1::createBrowser()
{
    if (m_wbc)
        return;
    // It lies under the sum panel of page 6.
    ensurePagesBuilt();
    m_wbc = createProductBrowser(m_page6);
    if (!m_wbc) {
        // Without the browser module the page still leads to the product page.
        auto* link = new QLabel(m_page6);
        link->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(m_services.web.productPageAddress.toHtmlEscaped()));
        link->setAlignment(Qt::AlignCenter);
        link->setOpenExternalLinks(true);
        m_wbc = link;
    }
    m_wbc->setObjectName(QStringLiteral("wbc"));
    // Narrowed to leave room on the page for the sum panel beside it.
    placeTwips(m_wbc, 360, 720, panels::SumPanel::leftTwips - 120 - 360, 5775);
    m_wbc->stackUnder(m_sumPanel);
    m_wbc->show();
    if (m_wbc->metaObject()->indexOfSignal("loadFinished(bool)") >= 0) {
        connect(m_wbc, SIGNAL(loadFinished(bool)), this, SLOT(productPageLoaded(bool)));
        loadProductPage();
    }
    emit browserCreated();
}

void Form1::productPageLoaded(bool ok)
{
    if (!m_productPageTimer->isActive())
        return;  // a later navigation inside the page: not ours to judge
    m_productPageTimer->stop();
    if (!ok)
        showBundledProductPage();
}

void Form1::loadProductPage()
{
    m_productPageTimer->start(productPageTimeoutMs);
    m_wbc->setProperty("url", QUrl::fromUserInput(m_services.web.productPageAddress));
}

void Form1::showBundledProductPage()
{
    m_productPageTimer->stop();
    QMetaObject::invokeMethod(m_wbc, "stop");
    m_wbc->setProperty("url", QUrl(platform::WebSettingsStore::bundledProductPage()));
}

void Form1::List12_Click()
{
    const int row = m_List12->currentRow();
    if (row < 0 || row >= static_cast<int>(std::size(kNavigationRows)))
        return;
    if (kNavigationRows[row].page >= 0)
        m_SSTab1->setCurrentIndex(kNavigationRows[row].page);
}

void Form1::exit_Click() { endProgram(); }
void Form1::lianxi_Click() { openLink(m_services, this, m_services.web.chatContactLink); }
void Form1::visit_Click() { openLink(m_services, this, m_services.web.webSiteAddress); }
void Form1::view_Click() { emit reportWindowRequested(); }
void Form1::viewfile_Click() { m_services.desktop.open(m_outputFolder); }
void Form1::Label3_Click() { m_services.desktop.open(m_outputFolder); }

void Form1::Option1_Click()
{
    if (m_Option1->isChecked())
        m_outputFolder = m_services.paths.outDir();
}

void Form1::Option2_Click()
{
    const SourceFiles& files = m_filePage->sourceFiles();
    if (files.count() == 0) {
        m_services.messages.show(this, QStringLiteral("请先选择EXCEL文件"));
        choose(m_Option1);
        return;
    }
    if (!m_Option2->isChecked())
        return;
    const QString first = files.path(0);
    const qsizetype cut = std::max(first.lastIndexOf(QLatin1Char('/')), first.lastIndexOf(QDir::separator()));
    if (cut < 0) {
        // A bare name has no folder: keep the output folder a folder.
        choose(m_Option1);
        return;
    }
    m_outputFolder = first.left(cut + 1);
}

void Form1::Option3_Click()
{
    const QString picked = m_services.dialogs.browseForFolder(this, QStringLiteral("请选择PDF文件保存目录"));
    if (!picked.isEmpty())
        m_pickedFolder = picked;
    // A cancelled dialog stands for the last folder confirmed in this run, if any.
    if (!QDir::isAbsolutePath(m_pickedFolder)) {
        choose(m_Option1);
        return;
    }
    m_outputFolder = m_pickedFolder.endsWith(separator()) ? m_pickedFolder : m_pickedFolder + separator();
}

void Form1::endProgram()
{
    if (m_processExit)
        m_processExit();
    else
        endProcessNow();
}

void Form1::closeEvent(QCloseEvent* event)
{
    endProgram();
    event->accept();
}

void Form1::showEvent(QShowEvent* event)
{
    if (!m_browserScheduled && windowHandle()) {
        // The browser is made right after the first frame reached the screen.
        m_browserScheduled = true;
        windowHandle()->installEventFilter(this);
    }
    if (!m_centred) {
        m_centred = true;
        if (QScreen* display = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(display->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QMainWindow::showEvent(event);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        if (!m_wbc && windowHandle()->isExposed()) {
            windowHandle()->removeEventFilter(this);
            // Queued: the exposed window paints first. Then the other pages, then the browser.
            QTimer::singleShot(0, this, [this] {
                ensurePagesBuilt();
                QTimer::singleShot(0, this, &Form1::createBrowser);
            });
        }
        return false;
    }
    if (watched == m_Label3 && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_Label3->rect().contains(mouse->position().toPoint())) {
            Label3_Click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace workbench
