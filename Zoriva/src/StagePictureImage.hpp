// The Stage's picture as an image for the interface's previews: the
// compositor's pictures live on the GPU and are scaled there to the size the
// preview shows, so only that many pixels are read back, at a low rate.
#pragma once

#include <QImage>

#include "zoriva/foundation/Surface.hpp"

namespace zoriva {

// At most `shown` large, keeping the aspect (CPU pixels are copied whole);
// a null image when the pixels cannot be read.
QImage stagePictureImage(const Surface& surface, QSize shown);

}  // namespace zoriva
