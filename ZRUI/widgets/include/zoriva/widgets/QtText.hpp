// The words of ZRUI are UTF-8; Qt wants QString.
#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace zoriva {

inline QString qt(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
inline std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace zoriva
