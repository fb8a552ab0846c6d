/*
 * Tracker chooses the part of a display to show for each frame. In Off mode it shows the whole
 * display. Window frames the front window, and Zoom shows a 1/factor crop that follows the cursor
 * or window. Auto engages when the box shows the display too densely and uses hysteresis to
 * release. display, last_crop and engaged persist between frames and reset when the display
 * changes. follow keeps the previous crop still until the focus reaches its edge dead zones.
 */
#include "zoriva/core/lens.hpp"

#include <algorithm>
#include <cmath>

namespace zoriva::core::lens {

namespace {

using geometry::Point;
using geometry::Size;

// Padding around a framed window, desk points, at most.
constexpr double PADDING = 12;
// Smallest framed region per side, desk points (or the display's own size).
constexpr double SMALLEST = 200;
// The share of a crop's width or height at each edge that the focus may not enter.
constexpr double DEAD_ZONE = 0.2;
// Upper bound applied to the zoom factor.
constexpr double MAX_ZOOM = 8;

// `value` clamped to [low, high], or `low` when that range is empty.
double clamp_or_low(double value, double low, double high) {
    // std::clamp requires low <= high, so a rect larger than the display pins to the display's
    // left or top edge.
    return high < low ? low : std::clamp(value, low, high);
}

// `rect` moved (not resized) into `display`, its left/top edge winning when it is too large.
Rect placed_inside(Rect rect, const Rect& display) {
    rect.x = clamp_or_low(rect.x, display.x, display.x + display.w - rect.w);
    rect.y = clamp_or_low(rect.y, display.y, display.y + display.h - rect.h);
    return rect;
}

bool is_finite(const Rect& rect) {
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.w) &&
           std::isfinite(rect.h);
}

// The part of the front window on the display, when it has area there.
std::optional<Rect> usable_window(const std::optional<Rect>& window, const Rect& display) {
    // intersection yields nothing when the window has no area on the display.
    if (!window || !is_finite(*window)) {
        return std::nullopt;
    }
    return window->intersection(display);
}

std::optional<Point> clamped_cursor(const std::optional<Point>& cursor, const Rect& display) {
    if (!cursor || !std::isfinite(cursor->x) || !std::isfinite(cursor->y)) {
        return std::nullopt;
    }
    return Point{std::clamp(cursor->x, display.x, display.x + display.w),
                 std::clamp(cursor->y, display.y, display.y + display.h)};
}

// How far a crop edge at `start` of `length` must move to keep `focus` out of its dead zones.
double dead_zone(double start, double length, double focus) {
    // With start 0 and length 100 the margin is 20. Focus 10 moves the edge to -10, focus 90 moves
    // it to 10, and a focus in between leaves it at 0.
    const double margin = DEAD_ZONE * length;
    if (focus < start + margin) {
        return focus - margin;
    }
    if (focus > start + length - margin) {
        return focus - (length - margin);
    }
    return start;
}

std::optional<double> box_aspect(const LensInput& input) {
    if (!input.shape_to_box) {
        return std::nullopt;
    }
    return geometry::sanitized_aspect(input.box);
}

}  // namespace

Rect Tracker::frame(const LensInput& input) {
    const Rect& display_frame = input.frame;
    if (!geometry::has_area(display_frame)) {
        clear();
        return display_frame;
    }
    // A new display invalidates the old crop and the Auto engagement.
    if (display != input.display) {
        display = input.display;
        last_crop.reset();
        engaged = false;
    }
    const std::optional<Rect> window = usable_window(input.window, display_frame);
    const std::optional<Point> cursor = clamped_cursor(input.cursor, display_frame);

    switch (input.lens.mode) {
        case Lens::Mode::Off:
            break;
        case Lens::Mode::Auto: {
            const double density =
                std::min(input.box.w / display_frame.w, input.box.h / display_frame.h);
            // Hysteresis: once engaged, Auto stays on until density exceeds RELEASE_DENSITY; while
            // off, it engages only below READING_FLOOR.
            engaged = engaged ? density <= RELEASE_DENSITY : density < READING_FLOOR;
            if (!engaged) {
                break;
            }
            // reach is the display region that, shown in the box, reaches READING_FLOOR density; a
            // window that fits inside it is framed directly.
            const Size reach{input.box.w / READING_FLOOR, input.box.h / READING_FLOOR};
            if (window && window->w <= reach.w && window->h <= reach.h) {
                last_crop.reset();
                return frame_window(*window, display_frame, reach, box_aspect(input));
            }
            Size size{std::min(display_frame.w, reach.w), std::min(display_frame.h, reach.h)};
            // Scales reach down uniformly so the crop keeps the box's shape while fitting the
            // display.
            if (input.shape_to_box) {
                const double k =
                    std::min({display_frame.w / reach.w, display_frame.h / reach.h, 1.0});
                size = {reach.w * k, reach.h * k};
            }
            return follow(display_frame, size, cursor, window);
        }
        case Lens::Mode::Window:
            if (window) {
                last_crop.reset();
                return frame_window(*window, display_frame, std::nullopt, box_aspect(input));
            }
            break;
        case Lens::Mode::Zoom: {
            const double factor = std::clamp(input.lens.factor, 1.0, MAX_ZOOM);
            // Clamping a NaN factor leaves NaN, so the original is checked. NaN and a factor of 1
            // both show the whole display.
            if (!std::isfinite(input.lens.factor) || factor == 1) {
                break;
            }
            return follow(display_frame, {display_frame.w / factor, display_frame.h / factor},
                          cursor, window);
        }
    }
    // Clearing the crop makes the next follow start centred on the focus.
    last_crop.reset();
    return display_frame;
}

void Tracker::clear() {
    last_crop.reset();
    display.reset();
    engaged = false;
}

Rect Tracker::follow(const Rect& display_frame, Size size, std::optional<Point> focus,
                     const std::optional<Rect>& window) {
    size = {std::min(size.w, display_frame.w), std::min(size.h, display_frame.h)};
    // Without a cursor, the window centre serves as the focus.
    if (!focus && window) {
        focus = Point{window->x + window->w / 2, window->y + window->h / 2};
    }
    Rect crop{0, 0, size.w, size.h};
    // Only a fresh crop centres on the focus. Otherwise it keeps the previous crop's centre (or
    // the display's) and shifts only when the focus reaches a dead zone.
    if (focus && !last_crop) {
        crop.x = focus->x - size.w / 2;
        crop.y = focus->y - size.h / 2;
    } else {
        const Rect& around = last_crop ? *last_crop : display_frame;
        crop.x = around.x + around.w / 2 - size.w / 2;
        crop.y = around.y + around.h / 2 - size.h / 2;
        if (focus) {
            // Placed first so the dead-zone shift is measured from where the crop can actually
            // sit.
            crop = placed_inside(crop, display_frame);
            crop.x = dead_zone(crop.x, size.w, focus->x);
            crop.y = dead_zone(crop.y, size.h, focus->y);
        }
    }
    crop = placed_inside(crop, display_frame);
    last_crop = crop;
    return crop;
}

Rect frame_window(const Rect& window, const Rect& display, const std::optional<Size>& reach,
                  const std::optional<double>& box_aspect) {
    double pad_x = PADDING;
    double pad_y = PADDING;
    if (reach) {
        // fmin/fmax rather than clamp: a NaN reach falls back to a bound.
        pad_x = std::fmax(0.0, std::fmin((reach->w - window.w) / 2, PADDING));
        // Padding shrinks so the padded window stays within reach. For example, reach 500 with
        // window 490 gives a pad of 5 per side.
        pad_y = std::fmax(0.0, std::fmin((reach->h - window.h) / 2, PADDING));
    }
    const double left = std::max(window.x - pad_x, display.x);
    const double top = std::max(window.y - pad_y, display.y);
    const double right = std::min(window.x + window.w + pad_x, display.x + display.w);
    const double bottom = std::min(window.y + window.h + pad_y, display.y + display.h);
    Rect padded{left, top, right - left, bottom - top};
    // Padding is clipped to the display; if that leaves nothing usable, the raw window is used.
    if (!is_finite(padded) || padded.w <= 0 || padded.h <= 0) {
        padded = window;
    }

    double w = std::max(padded.w, std::min(display.w, SMALLEST));
    double h = std::max(padded.h, std::min(display.h, SMALLEST));
    if (box_aspect) {
        const double a = geometry::sanitized_aspect(*box_aspect);
        // Grows only, to reach the box aspect. For example, 300x200 with aspect 2 becomes 400x200.
        w = std::max(w, h * a);
        h = std::max(h, w / a);
    }
    // Centred on the padded window, capped at the display size, then moved inside the display.
    const Rect region{padded.x + padded.w / 2 - w / 2, padded.y + padded.h / 2 - h / 2,
                      std::min(w, display.w), std::min(h, display.h)};
    return placed_inside(region, display);
}

std::ostream& operator<<(std::ostream& out, const LensInput& input) {
    out << "LensInput(" << input.lens << " on " << input.display << " " << input.frame << " box "
        << input.box << (input.shape_to_box ? " shaped" : "");
    if (input.cursor) {
        out << " cursor " << *input.cursor;
    }
    if (input.window) {
        out << " window " << *input.window;
    }
    return out << ")";
}

std::ostream& operator<<(std::ostream& out, const Tracker& tracker) {
    out << "Tracker(" << (tracker.display ? *tracker.display : "-")
        << (tracker.engaged ? " engaged" : "");
    if (tracker.last_crop) {
        out << " last " << *tracker.last_crop;
    }
    return out << ")";
}

}  // namespace zoriva::core::lens
