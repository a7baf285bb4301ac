#pragma once

#include "support/TestServices.h"
#include "support/WidgetLookup.h"
#include "workbench/Form1.h"

#include <gtest/gtest.h>

#include <memory>

// A main window built on test doubles; ending the program only counts.
class Form1Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<workbench::Form1>(services.services());
        window->setProcessExit([this] { ++exits; });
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
