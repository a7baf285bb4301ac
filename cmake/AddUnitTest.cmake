# add_unit_test(NAME name SOURCES ... LIBS ... [LABELS ...] [GUI] [OWN_MAIN])
# OWN_MAIN: the sources bring their own main() (a QApplication for widget tests).
# GUI tests run offscreen with fixed scaling; every test gets a private HOME so nothing
# touches the real user's folders.
function(add_unit_test)
  cmake_parse_arguments(T "GUI;OWN_MAIN" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env
    "QT_QPA_PLATFORM=offscreen"
    "QT_SCALE_FACTOR=1"
    "QT_FONT_DPI=96"
    "QTWEBENGINE_DISABLE_SANDBOX=1"
    "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox"
    "MERGER_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "MERGER_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
    "HOME=${CMAKE_BINARY_DIR}/test-home/${T_NAME}")
  set(labels ${T_LABELS})
  if(T_GUI)
    list(APPEND labels gui)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" LABELS "${labels}" TIMEOUT 600)
endfunction()
