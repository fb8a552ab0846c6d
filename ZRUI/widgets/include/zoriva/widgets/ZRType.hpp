// The type scale, derived from the desktop's font so that the interface
// follows the presenter's size and family choices. Sizes are in points.
#pragma once

#include <QFont>

namespace zoriva::ZRType {

// Footnotes, help and the readability badge.
QFont caption(const QFont& base);
// Running text: the desktop font itself.
QFont body(const QFont& base);
// Section titles and row titles.
QFont headline(const QFont& base);
// The window's main title.
QFont title(const QFont& base);
// The air word ("LIVE", "READY"): large, heavy and spaced for a glance.
QFont airWord(const QFont& base);
// The slate code and key combinations: fixed pitch.
QFont code(const QFont& base);

}  // namespace zoriva::ZRType
