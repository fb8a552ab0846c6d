// Owned xcb replies and errors, and requests whose X error comes back as a
// value naming the request instead of arriving later as a stray event.
//
//   auto info = x11::reply(c, "RRGetOutputInfo", xcb_randr_get_output_info(c, output, time),
//                          xcb_randr_get_output_info_reply);
//   if (!info) log->error("{}", info.error().describe());
//
// Waiting for a reply blocks for one round trip; on a broken connection it
// returns at once with an error whose code is 0.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <xcb/xcb.h>

namespace zoriva::x11 {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

// A reply or event allocated by xcb, freed with it.
template <class T>
using Owned = std::unique_ptr<T, FreeDeleter>;

// An X error for one named request. `code` 0 means the connection broke.
struct RequestError {
    std::string request{};
    std::uint8_t code = 0;
    std::uint32_t resource = 0;  // the bad value or resource id, when the error names one
    std::uint8_t majorOpcode = 0;
    std::uint16_t minorOpcode = 0;

    // "RRGetOutputInfo failed: BadValue (code 2, resource 0x4f)".
    std::string describe() const;
    bool operator==(const RequestError&) const = default;
};

RequestError requestError(std::string_view request, const xcb_generic_error_t* error);
std::ostream& operator<<(std::ostream& out, const RequestError& error);

// The name of a core X error code ("BadWindow"), or "error N" for an
// extension's code.
std::string errorName(std::uint8_t code);

// A reply or the error that came instead.
template <class T>
class Result {
public:
    Result(Owned<T> reply) : m_value(std::move(reply)) {}
    Result(RequestError error) : m_value(std::move(error)) {}

    explicit operator bool() const { return std::holds_alternative<Owned<T>>(m_value); }
    const T* operator->() const { return std::get<Owned<T>>(m_value).get(); }
    const T& operator*() const { return *std::get<Owned<T>>(m_value); }
    const T* get() const { return std::get<Owned<T>>(m_value).get(); }
    const RequestError& error() const { return std::get<RequestError>(m_value); }

private:
    std::variant<Owned<T>, RequestError> m_value;
};

// Waits for the reply to `cookie`, fetched with xcb's `*_reply` function `get`.
template <class T, class Cookie>
[[nodiscard]] Result<T> reply(xcb_connection_t* connection, std::string_view request, Cookie cookie,
                              T* (*get)(xcb_connection_t*, Cookie, xcb_generic_error_t**)) {
    xcb_generic_error_t* error = nullptr;
    Owned<T> answer(get(connection, cookie, &error));
    const Owned<xcb_generic_error_t> ownedError(error);
    if (answer) return Result<T>(std::move(answer));
    return Result<T>(requestError(request, ownedError.get()));
}

// Waits for a request sent with an xcb `*_checked` function; none on success.
[[nodiscard]] std::optional<RequestError> check(xcb_connection_t* connection,
                                                std::string_view request, xcb_void_cookie_t cookie);

// One round trip: every request sent before it has been handled. The error
// only when the connection broke.
std::optional<RequestError> sync(xcb_connection_t* connection);

}  // namespace zoriva::x11
