#pragma once

#include "support/TestServices.h"
#include "support/WidgetLookup.h"
#include "workbench/Form1.h"

#include <QDeadlineTimer>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A click on a row of a list box, as the user makes it.
inline void clickRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// A main window built on test doubles; ending the program only counts.
class Form1Fixture : public ::testing::Test {
public:
    static bool waitForBrowserOf(const workbench::Form1& form, int milliseconds = 10000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!form.wbc() && !deadline.hasExpired())
            QTest::qWait(10);
        return form.wbc() != nullptr;
    }

protected:
    void SetUp() override
    {
        window = std::make_unique<workbench::Form1>(services.services());
        window->setProcessExit([this] { ++exits; });
    }

    // The browser comes once the shown window has painted.
    bool waitForBrowser(int milliseconds = 10000)
    {
        return waitForBrowserOf(*window, milliseconds);
    }
    template <class T>
    T* control(const QString& name) const
    {
        return testsupport::require<T>(window.get(), name);
    }

    testsupport::TestServices services;
    std::unique_ptr<workbench::Form1> window;
    int exits = 0;
};
