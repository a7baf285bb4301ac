// The program builds pages 1 to 6 after the main window's first frame. Whatever reaches them
// first (the first frame, a page switch, List12, an accessor), the window must end up as the one
// built at once: the same controls in the same places, the same start-up state, the same stacking.

#include "Form1Fixture.h"
#include "merge/panels/ChainPanel.h"
#include "merge/panels/FuzzyChainPanel.h"
#include "workbench/Form1.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using workbench::Form1;

namespace {

// What the user and the merges can tell about every named control, page `page` in front.
std::map<QString, QString> snapshot(Form1& window, int page)
{
    window.SSTab1()->setCurrentIndex(page);
    QWidget* browser = window.wbc();
    std::map<QString, QString> facts;
    std::map<QString, int> seen;  // some names repeat on several pages
    for (QWidget* control : window.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || control == browser
            || (browser && browser->isAncestorOf(control)))
            continue;
        // Where it is counts where it can be seen: a hidden page is placed when it comes to the front.
        const bool visible = control->isVisibleTo(&window);
        QString fact = QStringLiteral("%1 in %2 at %3 %4x%5 visible %6 enabled %7")
                           .arg(QString::fromLatin1(control->metaObject()->className()),
                                control->parentWidget() ? control->parentWidget()->objectName() : QString(),
                                visible ? QStringLiteral("%1,%2").arg(control->x()).arg(control->y()) : QString())
                           .arg(control->width())
                           .arg(control->height())
                           .arg(visible)
                           .arg(control->isEnabled());
        // Stacking: the place among the named controls of the same container.
        int above = 0;
        if (QWidget* parent = control->parentWidget()) {
            const QObjectList siblings = parent->children();
            for (qsizetype i = siblings.indexOf(control) + 1; i < siblings.size(); ++i)
                if (auto* sibling = qobject_cast<QWidget*>(siblings[i]); sibling && !sibling->objectName().isEmpty())
                    ++above;
        }
        fact += QStringLiteral(" under %1").arg(above);
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            fact += QStringLiteral(" \"%1\" checked %2").arg(button->text()).arg(button->isChecked());
        if (auto* label = qobject_cast<QLabel*>(control))
            fact += QStringLiteral(" \"%1\"").arg(label->text());
        if (auto* frame = qobject_cast<QGroupBox*>(control))
            fact += QStringLiteral(" \"%1\"").arg(frame->title());
        if (auto* combo = qobject_cast<QComboBox*>(control))
            fact += QStringLiteral(" \"%1\" items %2 current %3").arg(combo->currentText()).arg(combo->count()).arg(combo->currentIndex());
        if (auto* list = qobject_cast<QListWidget*>(control)) {
            fact += QStringLiteral(" rows %1").arg(list->count());
            for (int row = 0; row < list->count(); ++row)
                fact += QStringLiteral(" [%1 %2]").arg(list->item(row)->text()).arg(list->item(row)->checkState());
        }
        if (auto* text = qobject_cast<QLineEdit*>(control))
            fact += QStringLiteral(" \"%1\"").arg(text->text());
        facts[name + QStringLiteral(" #%1").arg(seen[name]++)] = fact;
    }
    return facts;
}

void expectSameWindow(Form1& built, Form1& deferred)
{
    for (int page = 0; page < built.SSTab1()->count(); ++page) {
        const auto expected = snapshot(built, page);
        const auto actual = snapshot(deferred, page);
        for (const auto& [name, fact] : expected) {
            const auto found = actual.find(name);
            if (found == actual.end())
                ADD_FAILURE() << "page " << page << ": no " << name.toStdString();
            else
                EXPECT_EQ(found->second.toStdString(), fact.toStdString()) << "page " << page << ": " << name.toStdString();
        }
        EXPECT_EQ(actual.size(), expected.size()) << "page " << page;
    }
    built.SSTab1()->setCurrentIndex(0);
    deferred.SSTab1()->setCurrentIndex(0);
}

} // namespace

class DeferredPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        built = std::make_unique<Form1>(services.services());
        built->setProcessExit([] {});
        deferred = std::make_unique<Form1>(services.services(), nullptr, Form1::PageBuilding::PagesAfterFirstFrame);
        deferred->setProcessExit([] {});
    }

    testsupport::TestServices services;
    std::unique_ptr<Form1> built;
    std::unique_ptr<Form1> deferred;
};

TEST_F(DeferredPages, AfterTheFirstFrameTheWindowIsTheOneBuiltAtOnce)
{
    EXPECT_FALSE(deferred->pagesBuilt());
    // Page 0 and everything around the pages is there for the first frame.
    for (const char* name : {"SSTab1", "List1", "Text3", "Frame8", "Option1", "Frame20", "shujugs", "baoliu", "List12"})
        EXPECT_NE(deferred->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(deferred->SSTab1()->count(), 7);
    EXPECT_EQ(deferred->outputFolder(), built->outputFolder());

    QSignalSpy ready(deferred.get(), &Form1::pagesReady);
    built->show();
    deferred->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(built.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(deferred.get()));
    QTRY_COMPARE(ready.count(), 1);
    EXPECT_TRUE(deferred->pagesBuilt());
    EXPECT_EQ(deferred->SSTab1()->currentIndex(), 0);

    expectSameWindow(*built, *deferred);
}

TEST_F(DeferredPages, WhatReachesAPageFirstBuildsThePages)
{
    struct Case {
        const char* what;
        void (*reach)(Form1&);
    };
    const Case cases[] = {
        {"a click on a List12 row", [](Form1& w) { clickRow(w.List12(), 3); }},
        {"a switch of SSTab1", [](Form1& w) { w.SSTab1()->setCurrentIndex(2); }},
        {"an accessor", [](Form1& w) { (void)w.fuzzyChainPanel(); }},
        {"ensurePagesBuilt", [](Form1& w) { w.ensurePagesBuilt(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form1 window(services.services(), nullptr, Form1::PageBuilding::PagesAfterFirstFrame);
        window.setProcessExit([] {});
        QSignalSpy ready(&window, &Form1::pagesReady);
        c.reach(window);
        EXPECT_EQ(ready.count(), 1);
        ASSERT_TRUE(window.pagesBuilt());
        // The start-up state of the pages built late.
        auto* combo2 = testsupport::require<QComboBox>(&window, "Combo2");
        EXPECT_EQ(combo2->currentText(), "1");
        EXPECT_EQ(combo2->count(), 31);
        EXPECT_EQ(combo2->currentIndex(), -1);
        EXPECT_EQ(testsupport::require<QComboBox>(&window, "Combo5")->currentText(), "0");
        for (const char* name : {"jielonglist", "charulist"}) {
            auto* list = testsupport::require<QListWidget>(&window, name);
            EXPECT_EQ(list->count(), 31) << name;
            EXPECT_FALSE(list->isEnabled()) << name;
        }
        EXPECT_TRUE(window.fuzzyChainPanel()->quanbu()->isChecked());
        EXPECT_FALSE(testsupport::require<QWidget>(&window, "fenbiao")->isHidden());
        EXPECT_TRUE(testsupport::require<QWidget>(&window, "jielong")->isHidden());
        // Building once only.
        window.ensurePagesBuilt();
        EXPECT_EQ(ready.count(), 1);
        EXPECT_EQ(window.findChildren<panels::ChainPanel*>().size(), 1);
    }
}

TEST_F(DeferredPages, NavigationBeforeTheFirstFrameShowsTheBuiltPage)
{
    // A click on row 3 of List12 before the pages exist: page 1 comes to the front with its controls
    // on screen, the hidden commands on Frame5 stay under List1 and the window matches the other.
    built->show();
    deferred->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(built.get()));
    clickRow(deferred->List12(), 3);
    EXPECT_EQ(deferred->SSTab1()->currentIndex(), 1);
    ASSERT_TRUE(deferred->pagesBuilt());
    EXPECT_TRUE(deferred->chainPanel()->isVisible());
    EXPECT_TRUE(testsupport::require<QWidget>(deferred.get(), "Command1")->isVisible());

    expectSameWindow(*built, *deferred);
}
