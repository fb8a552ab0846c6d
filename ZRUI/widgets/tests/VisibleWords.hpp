// The words a widget shows: the text of every label, button and menu that a
// presenter can see, in no particular order.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace zoriva::testing {

std::vector<std::string> visibleWords(const QWidget& root);

}  // namespace zoriva::testing
