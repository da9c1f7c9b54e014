#pragma once

#include "shell/application.h"

#include <QtTest>

// QTEST_MAIN for tests of screens: the program's own application object, so
// that actions run under the same guard as in the program.
#define IW_GUI_TEST_MAIN(TestObject)                                                               \
    QTEST_MAIN_WRAPPER(TestObject,                                                                 \
                       QTEST_QAPP_SETUP(iw::Application) QTEST_DISABLE_KEYPAD_NAVIGATION)
