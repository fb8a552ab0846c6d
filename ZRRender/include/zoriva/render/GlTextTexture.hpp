// A text coverage mask on the GPU: a single-channel 8-bit texture of the
// compositor's share group, deleted when the text cache lets go of it.
#pragma once

#include <cstdint>
#include <memory>

#include "zoriva/render/GlContext.hpp"
#include "zoriva/render/TextMask.hpp"
#include "zoriva/render/TextTexture.hpp"

namespace zoriva {

class GlTextTexture final : public TextTexture {
public:
    // The mask uploaded; null for an empty or inconsistent mask or when GL refused it.
    static std::shared_ptr<const GlTextTexture> upload(std::shared_ptr<const GlContext> context,
                                                       const TextMask& mask);
    ~GlTextTexture() override;
    GlTextTexture(const GlTextTexture&) = delete;
    GlTextTexture& operator=(const GlTextTexture&) = delete;

    std::uint32_t texture() const { return m_texture; }

private:
    GlTextTexture(std::shared_ptr<const GlContext> context, std::uint32_t texture);

    std::shared_ptr<const GlContext> m_context;
    std::uint32_t m_texture;
};

}  // namespace zoriva
