// The widget tests draw under Qt's offscreen platform, so they need no X
// server and give the same pixels on every machine with the same fonts.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include "zoriva/widgets/CheckBoxStyle.hpp"

namespace {

// Qt wants a private runtime directory; the test run gets its own.
class RuntimeDirectory {
public:
    RuntimeDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zoriva-ui-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
        if (!m_path.empty()) setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
    }
    ~RuntimeDirectory() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    RuntimeDirectory(const RuntimeDirectory&) = delete;
    RuntimeDirectory& operator=(const RuntimeDirectory&) = delete;

private:
    std::string m_path;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const RuntimeDirectory runtime;
    QApplication application(argc, argv);
    // The goldens are drawn with one style and one font, whatever the desktop's.
    QApplication::setStyle(new zoriva::CheckBoxStyle(QStyleFactory::create("Fusion")));
    QApplication::setFont(QFont("Inter", 10));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
