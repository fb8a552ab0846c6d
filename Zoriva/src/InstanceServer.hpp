// The running instance's end of the instance channel, on the Qt event loop.
// Only peers of this process's own user are served (checked with
// SO_PEERCRED, behind the user-only directory). Whatever a peer sends, the
// loop never waits on it: each turn reads one bounded chunk and answers at
// most `linesPerTurn` requests before letting other work run, a line over
// the limit ends its connection, and a peer that stops reading its replies
// is dropped. An intent is answered with its outcome, which may come on a
// later turn (a goLive waits for an output's first picture); the
// connection's next request waits for it, so replies stay in order.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include <QObject>

#include "InstanceClaim.hpp"
#include "zoriva/foundation/IntentOutcome.hpp"
#include "zoriva/foundation/UserIntent.hpp"

class QSocketNotifier;

namespace zoriva {

class InstanceServer {
public:
    struct Handlers {
        // Hands the intent on; `answer` is called once with its outcome.
        std::function<void(const UserIntent&, IntentAnswer answer)> intent;
        // Brings the main window forward.
        std::function<void()> show;
    };

    static constexpr std::size_t maxConnections = 16;  // the oldest goes to make room
    static constexpr std::size_t linesPerTurn = 32;
    static constexpr std::size_t readChunkBytes = 16 * 1024;
    static constexpr std::size_t maxUnsentReplyBytes = 64 * 1024;

    // Needs a QCoreApplication; lives on the thread that makes it.
    InstanceServer(OwnedInstance instance, Handlers handlers);
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    std::size_t connectionCount() const { return m_connections.size(); }

private:
    struct Connection;

    void acceptPending();
    void readFrom(Connection& connection);
    void answerSome(Connection& connection);
    void answer(Connection& connection, const std::string& line);
    void answered(const std::weak_ptr<Connection>& connection, const IntentOutcome& outcome);
    void flush(Connection& connection);
    void finishIfDone(Connection& connection);
    void close(Connection& connection);
    void removeClosed();

    OwnedInstance m_instance;
    Handlers m_handlers;
    QObject m_context;  // deferred work dies with the server
    std::unique_ptr<QSocketNotifier> m_acceptor;
    std::list<std::shared_ptr<Connection>> m_connections;  // oldest first
};

}  // namespace zoriva
