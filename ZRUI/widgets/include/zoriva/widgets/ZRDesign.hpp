// Spacing and sizes shared by every surface, in device-independent pixels.
#pragma once

namespace zoriva::ZRDesign {

inline constexpr int spacingTight = 4;
inline constexpr int spacing = 8;
inline constexpr int spacingWide = 12;
inline constexpr int sectionGap = 16;
inline constexpr int margin = 16;
inline constexpr int cornerRadius = 8;
inline constexpr int controlHeight = 28;
inline constexpr int lampSize = 12;
inline constexpr int popoverWidth = 340;
inline constexpr int previewHeight = 150;
inline constexpr int mainWindowWidth = 900;

}  // namespace zoriva::ZRDesign
