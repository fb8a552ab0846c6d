// A tile quad cut into the part wholly inside its shape and the rim around it.
// Edge coverage, the identity frame and the hairline cost llvmpipe more than
// the copy itself, and only the rim needs them; the interior is drawn by a
// variant without them and gives the same values there.
#pragma once

#include <vector>

#include "zoriva/render/QuadUniforms.hpp"

namespace zoriva {

// The interior first, on whole pixels and flagged `draw::flagInterior`, then
// the bands of the rim, each the same uniforms over its own quad. Together they
// cover the quad once. A unity tile's interior also keeps two texels clear of
// its readable texels, so that it reads them unclamped. A tile too small for
// an interior comes back whole.
std::vector<QuadUniforms> tileParts(const QuadUniforms& tile);

// True for an interior part at full opacity: it writes alpha 1 everywhere, so
// blending it over what lies below gives exactly its own values and can be skipped.
bool isOpaqueInterior(const QuadUniforms& part);

}  // namespace zoriva
