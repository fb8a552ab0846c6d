/*
 * Prints frame info and capture samples one line each, writing the optional status, display time
 * and presentation time through OrNone and allowing a sample with no surface.
 */
#include "zoriva/capture/FrameInfo.hpp"

#include "zoriva/capture/CaptureSample.hpp"
#include "zoriva/foundation/OrNone.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const FrameInfo& info) {
    return out << "FrameInfo(status " << OrNone{info.status} << ", display time "
               << OrNone{info.displayTime} << ")";
}

std::ostream& operator<<(std::ostream& out, const CaptureSample& sample) {
    out << "CaptureSample(" << sample.info << ", ";
    if (sample.surface) {
        out << *sample.surface;
    } else {
        out << "no surface";
    }
    return out << ", presented " << OrNone{sample.presentationSeconds} << ")";
}

}  // namespace zoriva
