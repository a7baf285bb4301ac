/*
 * Sets up the Qt application the widget tests run inside, then runs every GoogleTest test.
 */
#include "support/GuiTestMain.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace testsupport {

int runGuiTests(int argc, char** argv)
{
    // This attribute must be set before the QApplication is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags from argc and argv, so Qt gets only the
    // rest.
    QApplication application(argc, argv);
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPointSizeF(9);
    application.setFont(font);
    return RUN_ALL_TESTS();
}

} // namespace testsupport
