// A text coverage mask on the GPU. The compositor subclasses it with the
// texture it uploads; the text cache only keeps it alive.
#pragma once

namespace zoriva {

class TextTexture {
public:
    virtual ~TextTexture() = default;
};

}  // namespace zoriva
