// The widget tests draw under Qt's offscreen platform, so they need no X
// server and give the same pixels on every machine with the same fonts.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include "zoriva/foundation/TemporaryDirectory.hpp"
#include "zoriva/widgets/CheckBoxStyle.hpp"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt wants a private runtime directory; the test run gets its own.
    const zoriva::testing::TemporaryDirectory runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    QApplication application(argc, argv);
    // The goldens are drawn with one style and one font, whatever the desktop's.
    QApplication::setStyle(new zoriva::CheckBoxStyle(QStyleFactory::create("Fusion")));
    QApplication::setFont(QFont("Inter", 10));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
