#include <gtest/gtest.h>

#include <string>

#include <QImage>
#include <QMenu>

#include "zoriva/foundation/RawValue.hpp"
#include "zoriva/ui/LayoutWords.hpp"
#include "zoriva/widgets/MenuButton.hpp"
#include "zoriva/widgets/QtText.hpp"

namespace zoriva {
namespace {

// The columns where two images of the same size differ, as [first, last]; {-1, -1} when none.
std::pair<int, int> differingColumns(const QImage& a, const QImage& b) {
    std::pair<int, int> columns{-1, -1};
    for (int x = 0; x < a.width(); ++x) {
        for (int y = 0; y < a.height(); ++y) {
            if (a.pixel(x, y) == b.pixel(x, y)) continue;
            if (columns.first < 0) columns.first = x;
            columns.second = x;
            break;
        }
    }
    return columns;
}

QImage drawn(MenuButton& button, const QString& text, QSize size) {
    button.setText(text);
    button.resize(size);
    return button.grab().toImage();
}

// Where the title's ink and the menu arrow's ink fall are found by drawing
// the button with and without each, so the check knows nothing of how the
// button lays them out.
TEST(MenuButton, TheMenuArrowHasItsOwnSpaceBesideAnyTitle) {
    std::vector<std::string> titles;
    for (const LayoutKind layout : allCases<LayoutKind>()) titles.emplace_back(title(layout));
    titles.emplace_back("Spotlight Spotlight WWW");
    for (const std::string& text : titles) {
        MenuButton button;
        button.setToolButtonStyle(Qt::ToolButtonTextOnly);
        button.setPopupMode(QToolButton::InstantPopup);
        button.setText(qt(text));
        const QSize size = button.sizeHint();
        MenuButton bare;  // no menu, so no arrow
        bare.setToolButtonStyle(Qt::ToolButtonTextOnly);
        const QImage background = drawn(bare, {}, size);
        button.setMenu(new QMenu(&button));

        const QImage arrowOnly = drawn(button, {}, size);
        const auto title = differingColumns(drawn(button, qt(text), size), arrowOnly);
        const auto arrow = differingColumns(arrowOnly, background);
        ASSERT_GE(title.first, 0) << text;
        ASSERT_GE(arrow.first, 0) << text;
        EXPECT_LT(title.second + 2, arrow.first) << text << ": the title ends at " << title.second
                                                 << ", the arrow starts at " << arrow.first;
    }
}

}  // namespace
}  // namespace zoriva
