/*
 * Drives SurfaceTextureCache through a fake SurfaceTextures backend. The backend writes every
 * texture it makes, uploads or releases into a TextureLog shared with the test. By checking which
 * names are still alive after the cache drops entries, the tests catch leaked textures. The tests
 * cover re-upload on content change, a linear texture added on first need, refusals, dropping by
 * age, an empty frame, a limit of 48 entries kept by recent use, and pixel buffers too short for
 * their size.
 */
#include <gtest/gtest.h>

#include <map>

#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/foundation/MemorySurface.hpp"
#include "zoriva/render/SurfaceTextureCache.hpp"

namespace zoriva {
namespace {

struct TextureLog {
    // Names start at 1, so 0 can stand for "no texture", as in a view whose linear texture has not
    // been made.
    std::uint32_t next = 1;
    std::map<std::uint32_t, std::pair<std::int64_t, std::int64_t>> alive;  // name -> size
    int uploads = 0;
    SurfaceViews lastFilled{};
    // These two flags let a test make the backend refuse uploads or refuse to create linear
    // textures.
    bool refuseUploads = false;
    bool refuseLinear = false;
};

class FakeTextures final : public SurfaceTextures {
public:
    explicit FakeTextures(std::shared_ptr<TextureLog> log) : m_log(std::move(log)) {}
    // Only the encoded view is set here. The linear view stays 0 until makeLinear is called.
    std::optional<SurfaceViews> make(std::int64_t width, std::int64_t height) override {
        const SurfaceViews views{.encoded = m_log->next++};
        m_log->alive[views.encoded] = {width, height};
        return views;
    }
    std::uint32_t makeLinear(std::int64_t width, std::int64_t height) override {
        // A refusal returns 0 and uses up no name.
        if (m_log->refuseLinear) return 0;
        m_log->alive[m_log->next] = {width, height};
        return m_log->next++;
    }
    bool upload(const SurfaceViews& views, const Surface::Pixels&, std::int64_t, std::int64_t) override {
        // Refused uploads are counted as well.
        ++m_log->uploads;
        m_log->lastFilled = views;
        return !m_log->refuseUploads;
    }
    void release(const SurfaceViews& views) override {
        // Both views are erased. Erasing a 0 linear name does nothing, because no texture ever
        // gets name 0.
        m_log->alive.erase(views.encoded);
        m_log->alive.erase(views.linear);
    }

private:
    std::shared_ptr<TextureLog> m_log;
};

// A surface the CPU cannot read, like a picture held only on the GPU.
class GpuOnlySurface final : public Surface {
public:
    GpuOnlySurface() : Surface(4, 4, PixelFormat::bgra8) {}
};

class SurfaceCache : public ::testing::Test {
protected:
    std::shared_ptr<TextureLog> log = std::make_shared<TextureLog>();
    // The cache owns the fake backend, while the test keeps the log to watch what the cache does
    // with it.
    SurfaceTextureCache cache{std::make_unique<FakeTextures>(log)};

    // Simulates count frames in which keepUsing is drawn. Each call to endFrame(true) marks a
    // frame that had surfaces.
    void frames(int count, const std::shared_ptr<MemorySurface>& keepUsing) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(cache.views(*keepUsing, false));
            cache.endFrame(true);
        }
    }
};

TEST_F(SurfaceCache, ASurfaceIsUploadedOnceUntilItsContentChanges) {
    const auto surface = MemorySurface::make(8, 4);
    const auto first = cache.views(*surface, false);
    const auto again = cache.views(*surface, false);  // a second tile showing it
    cache.endFrame(true);
    const auto next = cache.views(*surface, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(again, first);
    EXPECT_EQ(next, first);
    EXPECT_EQ(log->uploads, 1);

    // Changing a byte counts as new content. The cache uploads it again into the same texture
    // instead of making a new one, so texturesMade stays 1.
    surface->bytes()[0] = 9;  // the producer wrote a new frame into it
    EXPECT_EQ(cache.views(*surface, false), first);
    EXPECT_EQ(log->uploads, 2);
    EXPECT_EQ(cache.texturesMade(), 1);
}

// A unity tile reads only the encoded texture; the first draw that filters
// in linear light adds the linear one, which is filled with the encoded one
// from then on, also for draws that read only the encoded one.
TEST_F(SurfaceCache, TheLinearTextureIsMadeOnItsFirstUseAndKeptFilled) {
    const auto surface = MemorySurface::make(8, 4);
    const auto encodedOnly = cache.views(*surface, false);
    ASSERT_TRUE(encodedOnly);
    EXPECT_EQ(encodedOnly->linear, 0u);

    const auto both = cache.views(*surface, true);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->encoded, encodedOnly->encoded);
    EXPECT_NE(both->linear, 0u);
    // Adding the linear texture refills both views with the same pixels, which is the second
    // upload.
    EXPECT_EQ(log->uploads, 2) << "the new linear texture is filled with the same pixels";
    EXPECT_EQ(log->lastFilled, *both);
    EXPECT_EQ(cache.texturesMade(), 2);
    // 8x4 pixels at 4 bytes each, held once in each of the two textures.
    EXPECT_EQ(cache.bytes(), 8 * 4 * 4 * 2);

    cache.endFrame(true);
    EXPECT_EQ(cache.views(*surface, false), both);
    EXPECT_EQ(log->uploads, 2);
    surface->bytes()[0] = 9;
    EXPECT_EQ(cache.views(*surface, false), both);
    EXPECT_EQ(log->uploads, 3);
    EXPECT_EQ(log->lastFilled, *both);
}

TEST_F(SurfaceCache, ARefusedLinearTextureDropsTheSurfaceAndLeaksNothing) {
    const auto surface = MemorySurface::make(8, 4);
    ASSERT_TRUE(cache.views(*surface, false));
    log->refuseLinear = true;
    // When the linear texture is refused, the whole entry is dropped, including its encoded
    // texture, so nothing stays alive.
    EXPECT_FALSE(cache.views(*surface, true));
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_TRUE(log->alive.empty());

    log->refuseLinear = false;
    const auto both = cache.views(*surface, true);
    ASSERT_TRUE(both);
    EXPECT_NE(both->linear, 0u);
    // Purging releases both the encoded and the linear texture.
    cache.purge();
    EXPECT_TRUE(log->alive.empty());
}

TEST_F(SurfaceCache, UnusableSurfacesHaveNoViewsAndAreReportedOnce) {
    const LogRecorder recorder;
    const GpuOnlySurface gpuOnly;
    // Asking twice for the same unreadable surface still logs only one line.
    EXPECT_FALSE(cache.views(gpuOnly, false));
    EXPECT_FALSE(cache.views(gpuOnly, false));
    // A zero width and a width of 16385 are both refused without any log line. Only the unreadable
    // surface is reported.
    EXPECT_FALSE(cache.views(*MemorySurface::make(0, 4), false));
    EXPECT_FALSE(cache.views(*MemorySurface::make(16385, 1), false));
    EXPECT_EQ(cache.texturesMade(), 0);
    const auto lines = recorder.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].category, "render");
    EXPECT_EQ(lines[0].level, LogLevel::error);
    EXPECT_EQ(lines[0].text, "Surface " + std::to_string(gpuOnly.id()) + " has no pixels the compositor can read.");
}

TEST_F(SurfaceCache, AFailedUploadForgetsTheEntry) {
    log->refuseUploads = true;
    // After a refused upload, neither an entry nor a texture is left.
    EXPECT_FALSE(cache.views(*MemorySurface::make(4, 4), false));
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_TRUE(log->alive.empty());
}

TEST_F(SurfaceCache, EntriesUnusedForMoreThanNinetyFramesAreDropped) {
    const auto kept = MemorySurface::make(2, 2);
    const auto idle = MemorySurface::make(2, 2);
    // idle is used only in the first frame. After 90 more frames without it, it is still held. It
    // goes on the 91st.
    ASSERT_TRUE(cache.views(*idle, false));
    cache.endFrame(true);
    frames(90, kept);
    EXPECT_EQ(cache.size(), 2u);  // unused for 90 frames: still there
    frames(1, kept);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(log->alive.size(), 1u);
}

TEST_F(SurfaceCache, AFrameWithoutSurfacesEmptiesTheCache) {
    ASSERT_TRUE(cache.views(*MemorySurface::make(2, 2), false));
    cache.endFrame(true);
    // A frame with no surfaces releases every entry at once.
    cache.endFrame(false);  // the slate
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_TRUE(log->alive.empty());
}

TEST_F(SurfaceCache, HoldsAtMostFortyEightKeepingTheMostRecentlyUsed) {
    std::vector<std::shared_ptr<MemorySurface>> surfaces;
    for (int i = 0; i < 50; ++i) surfaces.push_back(MemorySurface::make(1, 1));
    // Each surface is used in its own frame, so surfaces[0] is the least recently used, then
    // surfaces[1], and so on.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(cache.views(*surfaces[std::size_t(i)], false));
        cache.endFrame(true);
    }
    EXPECT_EQ(cache.size(), 48u);
    EXPECT_EQ(log->alive.size(), 48u);
    const int uploads = log->uploads;
    ASSERT_TRUE(cache.views(*surfaces[2], false));  // among the 48 newest: still cached
    EXPECT_EQ(log->uploads, uploads);
    // Bringing back the dropped oldest surface needs one new upload.
    ASSERT_TRUE(cache.views(*surfaces[0], false));  // the oldest was dropped
    EXPECT_EQ(log->uploads, uploads + 1);
}

TEST_F(SurfaceCache, RefusesPixelsShorterThanTheSurface) {
    class Short final : public Surface {
    public:
        // 63 bytes for a 4x4 BGRA surface, with a 16-byte stride, where 64 are needed. The cache
        // refuses it before any upload.
        Short() : Surface(4, 4, PixelFormat::bgra8), m_bytes(4 * 4 * 4 - 1) {}
        std::optional<Pixels> pixels() const override { return Pixels{m_bytes, 16}; }
        std::vector<std::uint8_t> m_bytes;
    };
    EXPECT_FALSE(cache.views(Short(), false));
    EXPECT_EQ(log->uploads, 0);
}

}  // namespace
}  // namespace zoriva
