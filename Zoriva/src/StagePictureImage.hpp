// The Stage's picture as an image for the interface's previews: the
// compositor's pictures live on the GPU and are read back, which the previews
// do at a low rate only.
#pragma once

#include <QImage>

#include "zoriva/foundation/Surface.hpp"

namespace zoriva {

// A null image when the pixels cannot be read.
QImage stagePictureImage(const Surface& surface);

}  // namespace zoriva
