/*
 * Turns xcb errors into RequestError values, and waits on checked requests and on round trips. A
 * RequestError with code 0 stands for a broken connection; it is made whenever xcb hands back
 * neither a reply nor an error object.
 */
#include "zoriva/x11/XReply.hpp"

#include <array>
#include <spdlog/fmt/fmt.h>

namespace zoriva::x11 {

namespace {

// Indexed by core error code; entry 0 is never returned, because errorName rejects code 0.
constexpr std::array<std::string_view, 18> coreErrorNames = {
    "Success",  "BadRequest", "BadValue", "BadWindow",   "BadPixmap", "BadAtom",
    "BadCursor", "BadFont",   "BadMatch", "BadDrawable", "BadAccess", "BadAlloc",
    "BadColor",  "BadGC",     "BadIDChoice", "BadName",  "BadLength", "BadImplementation"};

}  // namespace

std::string errorName(std::uint8_t code) {
    // Core codes map to names, so 2 gives "BadValue"; 0 and codes 18 and above, which extensions
    // use, give a number, as in "error 150".
    if (code > 0 && code < coreErrorNames.size()) return std::string(coreErrorNames[code]);
    return fmt::format("error {}", code);
}

std::string RequestError::describe() const {
    if (code == 0) return fmt::format("{} failed: the X connection is broken", request);
    return fmt::format("{} failed: {} (code {}, resource 0x{:x})", request, errorName(code), code,
                       resource);
}

RequestError requestError(std::string_view request, const xcb_generic_error_t* error) {
    RequestError made{.request = std::string(request)};
    // With no error object, the code stays 0, which describe reports as a broken connection.
    if (error == nullptr) return made;
    made.code = error->error_code;
    made.resource = error->resource_id;
    made.majorOpcode = error->major_code;
    made.minorOpcode = error->minor_code;
    return made;
}

std::ostream& operator<<(std::ostream& out, const RequestError& error) {
    return out << error.describe();
}

std::optional<RequestError> check(xcb_connection_t* connection, std::string_view request,
                                  xcb_void_cookie_t cookie) {
    // xcb_request_check flushes the output and blocks until the server has handled the request.
    const Owned<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
    if (error) return requestError(request, error.get());
    // A missing error object can also mean the connection broke, so that case is checked rather
    // than taken as success.
    if (xcb_connection_has_error(connection)) return requestError(request, nullptr);
    return std::nullopt;
}

std::optional<RequestError> sync(xcb_connection_t* connection) {
    // GetInputFocus is a small request with a reply; once its reply arrives, every request sent
    // before it has been processed.
    const auto answer = reply(connection, "GetInputFocus", xcb_get_input_focus(connection), xcb_get_input_focus_reply);
    if (answer) return std::nullopt;
    return answer.error();
}

}  // namespace zoriva::x11
