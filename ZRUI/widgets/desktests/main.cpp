// These tests run Qt on its xcb platform against a desk of their own: the
// desk starts before the application connects, and ends after it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>

#include <QApplication>

#include "Desk.hpp"

namespace zoriva::testing {

namespace {
x11::testing::HeadlessDesk* theDesk = nullptr;
}  // namespace

x11::testing::HeadlessDesk& desk() { return *theDesk; }

}  // namespace zoriva::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no desk.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    zoriva::x11::testing::HeadlessDesk desk({.monitors = {{.width = 1280, .height = 800, .primary = true},
                                                 {.x = 1280, .width = 1024, .height = 768}}});
    zoriva::testing::theDesk = &desk;
    setenv("DISPLAY", desk.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    zoriva::testing::theDesk = nullptr;
    return result;
}
