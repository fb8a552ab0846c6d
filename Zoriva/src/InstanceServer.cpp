/*
 * Serves the instance socket on the Qt event loop. The acceptor takes new connections, keeps only
 * those of this user, and holds at most maxConnections at once. Each Connection has its own
 * framer, read and write notifiers, and a QObject that scopes its deferred work. Reads feed the
 * framer, and answerSome answers a bounded number of lines per turn. An intent pauses answering
 * until its outcome returns through answered, and flush sends the replies and closes the
 * connection when nothing is left. close only marks a connection; removeClosed frees it on a later
 * turn.
 */
#include "InstanceServer.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include <QSocketNotifier>
#include <QTimer>

#include "InstanceProtocol.hpp"
#include "PeerUser.hpp"
#include "zoriva/control/IntentToken.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

struct InstanceServer::Connection {
    UniqueFd socket;
    instance::LineFramer framer;
    std::string unsent;
    bool peerDone = false;  // the peer sent its last byte
    bool stopped = false;   // nothing more is answered: framing was lost
    bool awaiting = false;  // an intent's outcome is still to come
    bool handingOn = false;  // inside the intent handler
    bool closed = false;
    QObject context;  // deferred work for this connection dies with it
    std::unique_ptr<QSocketNotifier> reader;
    std::unique_ptr<QSocketNotifier> writer;

    // False once stopped, so a connection whose framing is lost never schedules more answering.
    bool hasPendingLines() const { return !stopped && framer.hasCompleteLine(); }
    // Lets an intent callback find out whether the connection still exists when the outcome
    // arrives.
    std::weak_ptr<Connection> self;
};

InstanceServer::InstanceServer(OwnedInstance instance, Handlers handlers)
    : m_instance(std::move(instance)),
      m_handlers(std::move(handlers)),
      m_acceptor(std::make_unique<QSocketNotifier>(m_instance.listener(), QSocketNotifier::Read)) {
    // The lambda is tied to m_context, so it is disconnected when the server's context goes.
    QObject::connect(m_acceptor.get(), &QSocketNotifier::activated, &m_context, [this] { acceptPending(); });
}

InstanceServer::~InstanceServer() = default;

void InstanceServer::acceptPending() {
    // A single activation accepts at most maxConnections sockets and leaves the rest in the listen
    // backlog.
    for (std::size_t accepted = 0; accepted < maxConnections; ++accepted) {
        UniqueFd socket(::accept4(m_instance.listener(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!socket) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED) {
                ZRLog::logger("app")->error("Could not accept an instance connection: {}", std::strerror(errno));
            }
            return;
        }
        const std::optional<uid_t> user = peerUser(socket.get());
        if (user != ::getuid()) {
            ZRLog::logger("app")->info("Refused an instance connection from user {}", user ? std::to_string(*user) : "unknown");
            continue;
        }
        removeClosed();
        // The front entry is the oldest, since new ones are pushed at the back. The eviction comes
        // from the acceptor's signal, not the evicted connection's, so that connection is removed
        // at once to make room.
        if (m_connections.size() >= maxConnections) {
            close(*m_connections.front());
            removeClosed();
        }

        auto connection = std::make_shared<Connection>();
        // Set before any callback is connected, since answer hands `self` to the intent handler.
        connection->self = connection;
        Connection& made = *connection;
        made.socket = std::move(socket);
        made.reader = std::make_unique<QSocketNotifier>(made.socket.get(), QSocketNotifier::Read);
        made.writer = std::make_unique<QSocketNotifier>(made.socket.get(), QSocketNotifier::Write);
        // The writer stays off until flush has bytes left over. A writable socket would otherwise
        // fire on every turn.
        made.writer->setEnabled(false);
        // These connections go through made.context, so they end when the Connection is destroyed
        // and &made is never used after that.
        QObject::connect(made.reader.get(), &QSocketNotifier::activated, &made.context, [this, &made] { readFrom(made); });
        QObject::connect(made.writer.get(), &QSocketNotifier::activated, &made.context, [this, &made] { flush(made); });
        m_connections.push_back(std::move(connection));
    }
}

void InstanceServer::readFrom(Connection& connection) {
    std::array<char, readChunkBytes> chunk{};
    // One recv per activation; further data is read on later activations.
    const ssize_t count = ::recv(connection.socket.get(), chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (count > 0) {
        connection.framer.append(std::string_view(chunk.data(), static_cast<std::size_t>(count)));
    } else if (count == 0) {
        connection.peerDone = true;
        connection.reader->setEnabled(false);
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        close(connection);
        return;
    }
    // This also runs after end of stream, so finishIfDone, reached through flush, can close the
    // connection.
    answerSome(connection);
}

void InstanceServer::answerSome(Connection& connection) {
    if (connection.closed) return;
    std::string line;
    // linesPerTurn bounds the work of one event. The loop also stops while an intent awaits its
    // outcome, which keeps the replies in request order.
    for (std::size_t count = 0; count < linesPerTurn && !connection.stopped && !connection.awaiting; ++count) {
        const auto status = connection.framer.next(line);
        if (status == instance::LineFramer::Status::needMore) break;
        if (status == instance::LineFramer::Status::tooLong) {
            ZRLog::logger("app")->debug("Ended an instance connection that sent a line over {} bytes", instance::maxLineBytes);
            // The refusal is still sent; once unsent is empty, finishIfDone closes the connection
            // because it is stopped.
            connection.unsent += instance::refusal("line too long");
            connection.stopped = true;
            connection.reader->setEnabled(false);
            break;
        }
        answer(connection, line);
    }
    // Read no more until the lines already here are answered, on a later
    // turn, or while an outcome is awaited: it resumes the answering.
    const bool more = connection.hasPendingLines() && !connection.awaiting;
    // If linesPerTurn were 1 and one read brought "show\nshow\n", the first line is answered and
    // more is true. The reader is turned off, and the second line is answered on the next turn.
    connection.reader->setEnabled(!more && !connection.peerDone && !connection.stopped && !connection.awaiting);
    // Scheduled on connection.context, so it is dropped if the connection is destroyed first.
    if (more) QTimer::singleShot(0, &connection.context, [this, &connection] { answerSome(connection); });
    flush(connection);
}

void InstanceServer::answer(Connection& connection, const std::string& line) {
    const auto request = instance::parseRequest(line);
    if (!request) {
        connection.unsent += instance::refusal("not a request");
        return;
    }
    if (std::holds_alternative<instance::ShowRequest>(*request)) {
        // "shown" is the reply even when no show handler is set.
        if (m_handlers.show) m_handlers.show();
        connection.unsent += std::string(instance::shownReply) + "\n";
        return;
    }
    const std::string& token = std::get<instance::IntentRequest>(*request).token;
    const auto intent = IntentToken::intent(token);
    // A token that IntentToken does not turn into an intent is refused, and the intent handler is
    // never called.
    if (!intent) {
        connection.unsent += instance::refusal("not an intent");
        return;
    }
    ZRLog::logger("app")->debug("Intent from the command line: {}", token);
    if (!m_handlers.intent) {
        connection.unsent += instance::refusal("not taken now");
        return;
    }
    // Set before the call because the handler may deliver the outcome straight away, inside this
    // call.
    connection.awaiting = true;
    // While this is true, answered only queues the reply. The running answerSome loop then goes on
    // by itself, because awaiting is false again.
    connection.handingOn = true;
    // The weak pointer lets the handler answer after the connection was closed or freed, without
    // reaching freed memory.
    m_handlers.intent(*intent, [this, weak = connection.self](const IntentOutcome& outcome) { answered(weak, outcome); });
    connection.handingOn = false;
}

// An outcome given at once is sent with the turn's other replies; a later one
// resumes the answering on a turn of its own.
void InstanceServer::answered(const std::weak_ptr<Connection>& weak, const IntentOutcome& outcome) {
    const auto connection = weak.lock();
    // Ignores an outcome for a connection that is gone or closed, and a second outcome for the
    // same intent.
    if (!connection || connection->closed || !connection->awaiting) return;
    connection->unsent += outcome.refusal ? instance::refusal(*outcome.refusal)
                                          : std::string(instance::appliedReply) + "\n";
    connection->awaiting = false;
    if (connection->handingOn) return;
    // The raw pointer is used only inside a call tied to connection->context, which is destroyed
    // together with the Connection.
    QTimer::singleShot(0, &connection->context, [this, raw = connection.get()] { answerSome(*raw); });
}

void InstanceServer::flush(Connection& connection) {
    if (connection.closed) return;
    while (!connection.unsent.empty()) {
        const ssize_t sent = ::send(connection.socket.get(), connection.unsent.data(), connection.unsent.size(),
                                    MSG_DONTWAIT | MSG_NOSIGNAL);
        // EAGAIN leaves the rest in unsent for the writer notifier. Any other error closes the
        // connection.
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
            close(connection);
            return;
        }
        connection.unsent.erase(0, static_cast<std::size_t>(sent));
    }
    // Checked after sending, so only bytes the peer has not taken count against the limit.
    if (connection.unsent.size() > maxUnsentReplyBytes) {
        ZRLog::logger("app")->debug("Ended an instance connection that does not read its replies");
        close(connection);
        return;
    }
    connection.writer->setEnabled(!connection.unsent.empty());
    finishIfDone(connection);
}

void InstanceServer::finishIfDone(Connection& connection) {
    const bool nothingMoreToAnswer =
        connection.stopped || (connection.peerDone && !connection.awaiting && !connection.hasPendingLines());
    if (nothingMoreToAnswer && connection.unsent.empty()) close(connection);
}

void InstanceServer::close(Connection& connection) {
    if (connection.closed) return;
    connection.closed = true;
    // The notifiers are disabled at once so no further activation reaches a connection that is
    // closing.
    connection.reader->setEnabled(false);
    connection.writer->setEnabled(false);
    // The notifiers may be mid-signal: the connection goes on a later turn.
    QTimer::singleShot(0, &m_context, [this] { removeClosed(); });
}

void InstanceServer::removeClosed() {
    // Destroying a Connection destroys its context, which cancels its pending single shots and its
    // signal connections.
    m_connections.remove_if([](const std::shared_ptr<Connection>& connection) { return connection->closed; });
}

}  // namespace zoriva
