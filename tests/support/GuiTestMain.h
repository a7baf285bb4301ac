#pragma once

namespace testsupport {

// The body of a widget test's main(): the application attributes the embedded browser needs, a
// QApplication in the program's style and font, then every GoogleTest test.
int runGuiTests(int argc, char** argv);

} // namespace testsupport
