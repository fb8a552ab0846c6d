// Writes 8-bit grey images (text masks, coverage laid out on a canvas) as PNG
// so that a failing test leaves something a person can look at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "zoriva/render/TextMask.hpp"

namespace zoriva::testing {

// False when the file could not be written.
bool writeGreyPng(const std::filesystem::path& path, const TextMask& image);

// Where a test's images go: a folder named after the running test beside the
// test executable's working directory.
std::filesystem::path imageFolder();

}  // namespace zoriva::testing
