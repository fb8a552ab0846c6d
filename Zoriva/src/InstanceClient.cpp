/*
 * Asks the running instance over its local socket and collects its replies. askInstance connects
 * with a send timeout that also bounds connect, and checks which user serves the socket before
 * writing anything. converse then sends every request line and reads reply lines through a
 * LineFramer. It stops once there is one reply per request, the peer closes, or poll waits
 * `patience` with nothing happening. A failed connect of any kind comes back as NotRunning.
 */
#include "InstanceClient.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "PeerUser.hpp"
#include "UniqueFd.hpp"

namespace zoriva {

namespace {

UniqueFd connectTo(const std::filesystem::path& socket, std::chrono::milliseconds patience) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = socket.native();
    // An empty descriptor here, as after any failed call below, makes askInstance answer
    // NotRunning.
    if (text.size() >= sizeof address.sun_path) return {};
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);

    UniqueFd connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!connection) return {};
    // A full backlog makes connect wait; bound that wait too.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(patience);
    // Splits patience into seconds and the rest: 2500 ms gives tv_sec 2 and tv_usec 500000.
    const timeval timeout{.tv_sec = seconds.count(),
                          .tv_usec = std::chrono::duration_cast<std::chrono::microseconds>(patience - seconds).count()};
    ::setsockopt(connection.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
    ::fcntl(connection.get(), F_SETFL, ::fcntl(connection.get(), F_GETFL) | O_NONBLOCK);
    return connection;
}

// Sends `outgoing` while collecting reply lines, until `expected` replies
// came, the instance closed, or nothing happened for `patience`.
std::vector<std::string> converse(int connection, std::string outgoing, std::size_t expected,
                                  std::chrono::milliseconds patience) {
    std::vector<std::string> replies;
    instance::LineFramer framer;
    bool writing = true;
    while (replies.size() < expected) {
        // POLLOUT is asked for only while bytes remain to send. A writable socket would otherwise
        // wake poll at once on every turn.
        pollfd watch{.fd = connection, .events = static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), .revents = 0};
        // patience limits each wait, not the whole exchange: every event starts the clock again.
        const int ready = ::poll(&watch, 1, static_cast<int>(patience.count()));
        if (ready < 0 && errno == EINTR) continue;
        // A timeout, which is 0, or a poll error ends the exchange with whatever replies came so
        // far.
        if (ready <= 0) break;
        if (writing && (watch.revents & POLLOUT)) {
            const ssize_t sent = ::send(connection, outgoing.data(), outgoing.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno != EAGAIN && errno != EINTR) break;
            if (sent > 0) outgoing.erase(0, static_cast<std::size_t>(sent));
            if (outgoing.empty()) {
                // Half-closing the write side tells the server the last request is sent, while
                // replies can still be read.
                writing = false;
                ::shutdown(connection, SHUT_WR);
            }
        }
        if (watch.revents & (POLLIN | POLLHUP | POLLERR)) {
            std::array<char, 4096> chunk{};
            const ssize_t count = ::recv(connection, chunk.data(), chunk.size(), 0);
            // End of stream or a hard error ends the exchange. EAGAIN and EINTR just go round the
            // loop again.
            if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) break;
            if (count > 0) framer.append(std::string_view(chunk.data(), static_cast<std::size_t>(count)));
            std::string line;
            auto status = instance::LineFramer::Status::line;
            while ((status = framer.next(line)) == instance::LineFramer::Status::line) replies.push_back(line);
            // Once framing is lost no later line can be trusted, so reading stops.
            if (status == instance::LineFramer::Status::tooLong) break;
        }
    }
    return replies;
}

}  // namespace

InstanceAnswer askInstance(const std::filesystem::path& socket, const std::vector<instance::Request>& requests,
                           std::chrono::milliseconds patience) {
    const UniqueFd connection = connectTo(socket, patience);
    if (!connection) return NotRunning{};
    // Intents are the presenter's: never hand them to a listener of someone else.
    if (const auto listener = peerUser(connection.get()); listener != ::getuid()) return ForeignListener{listener};
    std::string outgoing;
    for (const auto& request : requests) outgoing += instance::requestLine(request);
    // The server answers every request with exactly one line, so the request count is the number
    // of replies to wait for.
    return converse(connection.get(), std::move(outgoing), requests.size(), patience);
}

}  // namespace zoriva
