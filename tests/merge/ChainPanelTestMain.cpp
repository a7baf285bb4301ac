/*
 * Starts the shared GUI test runner with the command line for these tests.
 */
#include "support/GuiTestMain.h"

int main(int argc, char** argv) { return testsupport::runGuiTests(argc, argv); }
