/*
 * Checks CaptureSupport::judge over a table of environments, each a session type, a flag for a
 * Wayland display and the X server's extensions. The extensions are absent when no X display
 * answers. Each case names itself in failure messages.
 */
#include <gtest/gtest.h>

#include "zoriva/capture/CaptureSupport.hpp"

namespace zoriva {
namespace {

// Every extension is present here, the baseline that each case changes one or two entries of.
CaptureExtensions complete() {
    return {{true, 0, 4}, {true, 1, 1}, {true, 1, 2}, {true, 0, 11}, {true, 5, 0}, {true, 1, 5}};
}

TEST(CaptureSupport, UsableOnlyOnAnX11SessionWithEveryExtension) {
    // RENDER stays present yet is still reported as lacking, so presence alone does not make an
    // extension acceptable.
    CaptureExtensions oldRender = complete();
    oldRender.render = {true, 0, 9};
    CaptureExtensions noShm = complete();
    noShm.shm = {};
    CaptureExtensions twoMissing = complete();
    twoMissing.composite = {};
    twoMissing.damage = {};
    struct Case {
        const char* name;
        CaptureEnvironment environment;
        bool usable;
        std::string reason;
    };
    // An empty session type counts as X11, and the Wayland-display flag wins over an x11 session
    // type. Every missing extension is named, comma-separated.
    const Case cases[] = {
        {"x11", {"x11", false, complete()}, true, ""},
        {"unset session type", {"", false, complete()}, true, ""},
        {"wayland session", {"wayland", false, complete()}, false,
         "Zoriva captures displays through X11, and this is a Wayland session."},
        {"wayland display", {"x11", true, complete()}, false,
         "Zoriva captures displays through X11, and this is a Wayland session."},
        {"no display", {"x11", false, std::nullopt}, false,
         "Zoriva cannot reach an X display: DISPLAY is not set or the X server does not answer."},
        {"old render", {"x11", false, oldRender}, false, "The X server lacks what Zoriva composes with: RENDER."},
        {"no shm", {"x11", false, noShm}, false, "The X server lacks what Zoriva composes with: MIT-SHM."},
        {"two missing", {"x11", false, twoMissing}, false,
         "The X server lacks what Zoriva composes with: Composite, DAMAGE."},
    };
    for (const Case& c : cases) {
        const CaptureSupport support = CaptureSupport::judge(c.environment);
        EXPECT_EQ(support.usable, c.usable) << c.name;
        EXPECT_EQ(support.reason, c.reason) << c.name;
    }
}

}  // namespace
}  // namespace zoriva
