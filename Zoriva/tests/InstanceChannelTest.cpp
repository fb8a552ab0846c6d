/*
 * Drives the instance server through its Unix socket from client threads while the test thread
 * runs the Qt event loop, since the server only makes progress on that loop. Raw connections check
 * the framing, limits and fairness, and askInstance checks ordered replies. Forked children
 * connect or listen as another user to test both sides of the ownership check. Claim tests race
 * real processes over the lock and a socket left behind by a killed instance. Path tests cover
 * where the per-user directory goes and which existing directories are refused.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <QTimer>

#include "InstanceClient.hpp"
#include "InstanceFixture.hpp"
#include "zoriva/foundation/LogRecorder.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::InstanceFixture;
using testing::runEventLoopUntil;
using testing::TemporaryDirectory;
using namespace std::chrono_literals;

// The user id the forked children switch to; the refusal logged by the server names this same
// number.
constexpr uid_t nobody = 65534;

// Returns an empty UniqueFd when connect fails, which the other-user test reads as exit code 3;
// the five-second receive timeout keeps readToEnd from waiting forever on a server that neither
// answers nor closes.
UniqueFd connectRaw(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sockaddr_un is zero-initialised and at most size-1 bytes are copied, so sun_path always ends
    // in a NUL even for an over-long path.
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    UniqueFd connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const timeval timeout{.tv_sec = 5, .tv_usec = 0};
    ::setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
    return connection;
}

// Stops quietly on the first failed or zero-byte send, so a server that closed early leaves the
// rest unsent instead of failing here; MSG_NOSIGNAL turns a closed peer into an error return
// rather than a SIGPIPE that would kill the test.
void sendAll(int connection, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// Everything the server sends until it closes (or five quiet seconds).
std::string readToEnd(int connection) {
    // recv returns 0 when the server closes and -1 when the SO_RCVTIMEO set in connectRaw expires,
    // and either ends the loop.
    std::string received;
    std::array<char, 4096> chunk{};
    ssize_t count = 0;
    while ((count = ::recv(connection, chunk.data(), chunk.size(), 0)) > 0) received.append(chunk.data(), count);
    return received;
}

// SetUp gives each test a claimed instance with a running server; InstanceClaimTest derives from
// the fixture without this so it can claim by hand.
class InstanceChannelTest : public InstanceFixture {
protected:
    void SetUp() override { startServer(); }

    // Sends `bytes`, ends the sending side when asked, and returns all the
    // server answered before closing; the event loop runs meanwhile.
    std::string converse(std::string bytes, bool endSending) {
        // The client runs on its own thread because the server answers only while this thread
        // spins the event loop; a blocking client here would deadlock.
        auto answered = std::async(std::launch::async, [this, bytes = std::move(bytes), endSending] {
            const UniqueFd connection = connectRaw(paths.socket);
            sendAll(connection.get(), bytes);
            if (endSending) ::shutdown(connection.get(), SHUT_WR);
            return readToEnd(connection.get());
        });
        // This is EXPECT rather than ASSERT, so get() still runs and joins the client thread,
        // which ends at the latest through its five-second receive timeout.
        EXPECT_TRUE(runEventLoopUntil([&] { return answered.wait_for(0s) == std::future_status::ready; }));
        return answered.get();
    }

    // Same pattern as converse but through the real client, with a five-second limit; the answer
    // is a variant that also encodes NotRunning or ForeignListener.
    InstanceAnswer ask(std::vector<instance::Request> requests) {
        auto answered = std::async(std::launch::async, [this, requests = std::move(requests)] {
            return askInstance(paths.socket, requests, 5s);
        });
        EXPECT_TRUE(runEventLoopUntil([&] { return answered.wait_for(0s) == std::future_status::ready; }));
        return answered.get();
    }
};

// One reply per request in order: the setLayout:diagonal token is refused during parsing and never
// reaches the intent handler, show goes to the show handler, so only three intents are recorded.
TEST_F(InstanceChannelTest, AnswersEveryRequestInOrderAndHandsOnTheIntents) {
    const InstanceAnswer answer = ask({instance::IntentRequest{"panic"}, instance::IntentRequest{"setLayout:split"},
                                       instance::IntentRequest{"setLayout:diagonal"}, instance::ShowRequest{},
                                       instance::IntentRequest{"goLive"}});
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(answer));
    EXPECT_THAT(std::get<std::vector<std::string>>(answer),
                ElementsAre("applied", "applied", "refused not an intent", "shown", "applied"));
    EXPECT_THAT(intents, ElementsAre(UserIntent{intent::Panic{}}, UserIntent{intent::SetLayout{LayoutKind::split}},
                                     UserIntent{intent::GoLive{}}));
    EXPECT_EQ(shown, 1);
}

// With the fixture's refusal set, every intent is answered "refused " followed by that text.
TEST_F(InstanceChannelTest, AnIntentTheApplicationRefusesIsAnsweredWithTheReason) {
    refusal = "the Stage is in Panic; restore it first";
    const InstanceAnswer answer = ask({instance::IntentRequest{"goLive"}});
    EXPECT_EQ(std::get<std::vector<std::string>>(answer),
              std::vector<std::string>{"refused the Stage is in Panic; restore it first"});
}

// A goLive waits for the output's first picture: its answer comes on a later
// turn, and the requests after it wait for it, so the replies keep their order.
TEST_F(InstanceChannelTest, AnOutcomeThatComesLaterKeepsTheRepliesInOrder) {
    // The fixture handler now records each IntentAnswer instead of calling it, so the test decides
    // when goLive's outcome arrives.
    holdsAnswers = true;
    auto answered = std::async(std::launch::async, [this] {
        return askInstance(paths.socket,
                           {instance::IntentRequest{"goLive"}, instance::ShowRequest{}, instance::IntentRequest{"panic"}},
                           5s);
    });
    // Only goLive has reached the handler; show and panic are already in the socket but must not
    // be processed yet.
    ASSERT_TRUE(runEventLoopUntil([&] { return heldAnswers.size() == 1; }));
    // Many turns of the loop, with the rest of the requests long arrived.
    for (int turn = 0; turn < 100; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(intents.size(), 1u) << "went on before the outcome";
    EXPECT_EQ(shown, 0);
    // Calling the held answer with a reason produces a "refused" reply and unblocks the queue:
    // show runs, then panic reaches the handler and is held as the second answer.
    heldAnswers[0]({"the virtual display stopped (hostExited)"});
    ASSERT_TRUE(runEventLoopUntil([&] { return heldAnswers.size() == 2; }));
    EXPECT_EQ(shown, 1);
    // An empty answer carries no refusal, so panic is replied to as "applied".
    heldAnswers[1]({});
    ASSERT_TRUE(runEventLoopUntil([&] { return answered.wait_for(0s) == std::future_status::ready; }));
    EXPECT_THAT(std::get<std::vector<std::string>>(answered.get()),
                ElementsAre("refused the virtual display stopped (hostExited)", "shown", "applied"));
}

TEST_F(InstanceChannelTest, RefusesMalformedAndOversizedInputAndKeepsServing) {
    struct Case {
        const char* name;
        std::string bytes;
        bool endSending;
        std::string answer;  // everything before the server closed
        std::vector<UserIntent> handedOn;
    };
    // One byte over the limit, so each "over the limit" case exceeds it by one byte before
    // counting the "intent " prefix.
    const std::string overLimit(instance::maxLineBytes + 1, 'x');
    // Over-limit cases keep the sending side open: the server itself refuses and closes, which is
    // what ends readToEnd. An unfinished final line that ends at EOF gets no reply and is not
    // handed on. A refused unknown line does not stop the show after it.
    const std::vector<Case> cases = {
        {"an unknown request", "hello\nshow\n", true, "refused not a request\nshown\n", {}},
        {"an empty token", "intent \n", true, "refused not an intent\n", {}},
        {"a token with a NUL byte", std::string("intent pa\0nic\n", 14), true, "refused not an intent\n", {}},
        {"bytes that are not text", "intent \xff\xfe\x01\n", true, "refused not an intent\n", {}},
        {"a line over the limit", "intent " + overLimit + "\nshow\n", false, "refused line too long\n", {}},
        {"an unfinished line over the limit", "show\nintent " + overLimit, false, "shown\nrefused line too long\n", {}},
        {"an unfinished last line", "intent panic\nintent pan", true, "applied\n", {intent::Panic{}}},
    };
    // After each bad conversation, a fresh connection with goLive must still be applied, proving
    // the server survived it.
    for (const Case& c : cases) {
        intents.clear();
        EXPECT_EQ(converse(c.bytes, c.endSending), c.answer) << c.name;
        EXPECT_EQ(intents, c.handedOn) << c.name;
        EXPECT_EQ(converse("intent goLive\n", true), "applied\n") << "after " << c.name;
    }
}

// The stalled connection stays open holding half a line while a second client is served at once,
// so per-connection buffering must not block the loop.
TEST_F(InstanceChannelTest, AHalfSentLineHoldsUpNobodyElse) {
    const UniqueFd stalled = connectRaw(paths.socket);
    sendAll(stalled.get(), "intent pan");
    EXPECT_EQ(converse("intent goLive\n", true), "applied\n");
    EXPECT_THAT(intents, ElementsAre(UserIntent{intent::GoLive{}}));
}

TEST_F(InstanceChannelTest, AFloodIsAnsweredInTurnsThatLetOtherWorkRun) {
    // 3000 lines of 13 bytes each, 39,000 bytes in all, answered with 3000 "applied" lines.
    constexpr std::size_t flood = 3000;
    std::string bytes;
    for (std::size_t i = 0; i < flood; ++i) bytes += "intent panic\n";
    // The whole flood waits in the socket before the server reads any of it.
    const UniqueFd connection = connectRaw(paths.socket);
    // A 1 MiB send buffer lets the whole flood fit in the socket; MSG_DONTWAIT makes the assertion
    // fail instead of blocking, since nothing reads until the event loop runs below.
    const int size = 1 << 20;
    ::setsockopt(connection.get(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ASSERT_EQ(::send(connection.get(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
    ::shutdown(connection.get(), SHUT_WR);
    // Replies are read on another thread because this thread must run the event loop that produces
    // them.
    auto answered = std::async(std::launch::async, [&] { return readToEnd(connection.get()); });

    // Counts timer ticks seen while the flood is partly handled, meaning at least one intent and
    // fewer than all 3000.
    std::size_t ticksMidFlood = 0;
    QTimer otherWork;
    QObject::connect(&otherWork, &QTimer::timeout, [&] {
        if (!intents.empty() && intents.size() < flood) ++ticksMidFlood;
    });
    // A zero-interval timer fires on every event-loop pass, so it ticks only when the server
    // returns control between batches.
    otherWork.start(0);
    ASSERT_TRUE(runEventLoopUntil([&] { return answered.wait_for(0s) == std::future_status::ready; }));

    std::string expected;
    for (std::size_t i = 0; i < flood; ++i) expected += "applied\n";
    EXPECT_EQ(answered.get(), expected);
    EXPECT_EQ(intents.size(), flood);
    // At least ten ticks mid-flood show that the server splits the flood over many loop turns.
    EXPECT_GE(ticksMidFlood, 10u) << "other work waited while the flood was answered";
}

TEST_F(InstanceChannelTest, APeerThatDoesNotReadItsRepliesIsDropped) {
    const UniqueFd connection = connectRaw(paths.socket);
    // A 4096-byte receive buffer fills quickly with unread replies, pushing back on the server's
    // writes.
    const int size = 4096;
    ::setsockopt(connection.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    std::string bytes;
    // 200 lines of 43 bytes, 8600 bytes per round, sent for up to 400 rounds.
    for (int i = 0; i < 200; ++i) bytes += "intent setLayout:diagonal-with-a-long-name\n";
    // Keeps sending and never reads: the server must give up on it, not buffer forever.
    auto sending = std::async(std::launch::async, [&] {
        for (int round = 0; round < 400; ++round) {
            // A failed send means the server closed the connection; sending all rounds without an
            // error means the server kept taking input.
            if (::send(connection.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) return true;
        }
        return false;
    });
    ASSERT_TRUE(runEventLoopUntil([&] { return sending.wait_for(0s) == std::future_status::ready; }));
    EXPECT_TRUE(sending.get()) << "the server kept reading from a peer that reads nothing";
    // Dropping the slow peer must leave the server serving new connections.
    EXPECT_EQ(converse("show\n", true), "shown\n");
}

// Directory and socket modes are opened so that the other user can reach the socket, leaving the
// server's own peer check as the only thing that refuses it.
TEST_F(InstanceChannelTest, APeerOfAnotherUserIsRefused) {
    // Past the directory's own protection, which is the first line of defence.
    ASSERT_EQ(::chmod(runtime.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(paths.directory.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(paths.socket.c_str(), 0777), 0);
    LogRecorder log;
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is dropped before the user, because after setuid the process no longer has the
        // privilege to call setgid; exit codes 2 and 3 separate setup failures from the outcome
        // being tested.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
        const UniqueFd connection = connectRaw(paths.socket);
        if (!connection) ::_exit(3);
        sendAll(connection.get(), "intent panic\nshow\n");
        ::shutdown(connection.get(), SHUT_WR);
        ::_exit(readToEnd(connection.get()).empty() ? 0 : 1);
    }
    int status = -1;
    bool ended = false;
    // The ended flag latches so that waitpid is not called again on a child already reaped, which
    // would fail and report not ended.
    ASSERT_TRUE(runEventLoopUntil([&] { return ended = ended || ::waitpid(child, &status, WNOHANG) == child; }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: could not become nobody, 3: could not connect";
    EXPECT_TRUE(intents.empty());
    EXPECT_EQ(shown, 0);
    ASSERT_FALSE(log.lines().empty());
    // The refusal must also be logged, and it must be the last line logged.
    EXPECT_EQ(log.lines().back().text, "Refused an instance connection from user 65534");
}

// The server leaves its directory at 0700 and its socket at 0600, owned by the user running the
// tests.
TEST_F(InstanceChannelTest, TheDirectoryAndSocketAreTheUsersAlone) {
    struct stat directory {};
    struct stat socket {};
    ASSERT_EQ(::stat(paths.directory.c_str(), &directory), 0);
    ASSERT_EQ(::stat(paths.socket.c_str(), &socket), 0);
    EXPECT_EQ(directory.st_mode & 0777, 0700u);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_mode & 0777, 0600u);
    EXPECT_EQ(socket.st_uid, ::getuid());
}

TEST_F(InstanceChannelTest, TheSocketFileGoesWithTheServer) {
    // Destroying the server must unlink its socket; the client then reports NotRunning rather than
    // a connect error of another kind.
    server.reset();
    EXPECT_FALSE(std::filesystem::exists(paths.socket));
    EXPECT_TRUE(std::holds_alternative<NotRunning>(askInstance(paths.socket, {instance::ShowRequest{}}, 1s)));
}

// Needs root, because only root can fork a child that becomes nobody and owns the listening
// socket; the client must see the foreign owner and send no request.
TEST(InstanceClient, SendsNothingToAListenerOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can listen as another user";
    constexpr uid_t nobody = 65534;
    // mkdtemp replaces the XXXXXX in place, so the array must be writable; 0777 lets nobody create
    // its socket inside.
    char directory[] = "/tmp/zoriva-foreign-XXXXXX";
    ASSERT_NE(::mkdtemp(directory), nullptr);
    ASSERT_EQ(::chmod(directory, 0777), 0);
    const std::string socketPath = std::string(directory) + "/instance.socket";
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Listens as nobody, then tells how many bytes the one connection brought.
        char outcome = 'x';
        sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        // setuid comes before socket and bind, so the socket file that bind creates belongs to
        // nobody.
        const int listener = ::setuid(nobody) == 0 ? ::socket(AF_UNIX, SOCK_STREAM, 0) : -1;
        if (listener >= 0 && ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listener, 1) == 0) {
            outcome = 'l';
            (void)!::write(report[1], &outcome, 1);
            const int connection = ::accept(listener, nullptr, nullptr);
            char byte = 0;
            // read returns 0 only when the client closed without writing anything.
            outcome = ::read(connection, &byte, 1) == 0 ? '0' : 'b';
        }
        (void)!::write(report[1], &outcome, 1);
        ::_exit(0);
    }
    ::close(report[1]);
    char listening = 0;
    // Waits for 'l' so the socket exists before askInstance connects; otherwise the answer would
    // be NotRunning.
    ASSERT_EQ(::read(report[0], &listening, 1), 1);
    ASSERT_EQ(listening, 'l');

    const InstanceAnswer answer = askInstance(socketPath, {instance::IntentRequest{"panic"}}, 2s);
    char received = 0;
    // The second report byte arrives only after the client has closed its connection or the child
    // gave up.
    EXPECT_EQ(::read(report[0], &received, 1), 1);
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    std::filesystem::remove_all(directory);
    ASSERT_TRUE(std::holds_alternative<ForeignListener>(answer));
    EXPECT_EQ(std::get<ForeignListener>(answer).user, nobody);
    EXPECT_EQ(received, '0') << "the listener received bytes";
}

// No SetUp here: the tests claim the instance themselves, or from children, at the moment they
// choose.
class InstanceClaimTest : public InstanceFixture {};

// A child claims and pauses; SIGKILL skips any cleanup and leaves the socket file behind. No
// process accepts on it, so the client sees NotRunning, and a fresh claim must replace the stale
// file and serve.
TEST_F(InstanceClaimTest, ASocketLeftByAKilledInstanceIsReplaced) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        InstanceClaim claim = claimInstance(paths);
        const char outcome = std::holds_alternative<OwnedInstance>(claim) ? 'o' : 'x';
        (void)::write(ready[1], &outcome, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char outcome = 0;
    ASSERT_EQ(::read(ready[0], &outcome, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(outcome, 'o');
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    ASSERT_TRUE(std::filesystem::exists(paths.socket)) << "a killed instance leaves its socket file";
    EXPECT_TRUE(std::holds_alternative<NotRunning>(askInstance(paths.socket, {instance::ShowRequest{}}, 1s)));
    startServer();
    auto answered = std::async(std::launch::async, [&] { return askInstance(paths.socket, {instance::ShowRequest{}}, 5s); });
    ASSERT_TRUE(runEventLoopUntil([&] { return answered.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(std::get<std::vector<std::string>>(answered.get()), std::vector<std::string>{"shown"});
}

TEST_F(InstanceClaimTest, ProcessesStartingTogetherEndWithExactlyOneInstance) {
    // Eight children race for the claim; exactly one may own it and the other seven must see it
    // running elsewhere.
    constexpr int contenders = 8;
    int start[2];
    int outcomes[2];
    int release[2];
    ASSERT_EQ(::pipe(start), 0);
    ASSERT_EQ(::pipe(outcomes), 0);
    ASSERT_EQ(::pipe(release), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < contenders; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(start[1]);
            ::close(release[1]);
            char go = 0;
            (void)::read(start[0], &go, 1);  // returns when the parent closes its end: all start at once
            InstanceClaim claim = claimInstance(paths);
            const char outcome = std::holds_alternative<OwnedInstance>(claim)      ? 'o'
                                 : std::holds_alternative<RunningElsewhere>(claim) ? 'r'
                                                                                   : 'x';
            (void)::write(outcomes[1], &outcome, 1);
            (void)::read(release[0], &go, 1);  // hold the claim until every contender has tried
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);
    ::close(outcomes[1]);
    ::close(release[0]);
    std::string seen;
    char outcome = 0;
    while (seen.size() < contenders && ::read(outcomes[0], &outcome, 1) == 1) seen += outcome;
    ::close(release[1]);
    ::close(outcomes[0]);
    for (const pid_t child : children) ::waitpid(child, nullptr, 0);

    ASSERT_EQ(seen.size(), static_cast<std::size_t>(contenders));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 'o'), 1) << seen;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 'r'), contenders - 1) << seen;
}

// A missing, empty or relative root falls back to /tmp; only an absolute root such as /srv/desk is
// used, with zoriva-<uid> beneath it in every case.
TEST(InstanceDirectoryTest, IsOnePerUserInTmpUnlessARootIsGiven) {
    struct Case {
        std::optional<std::string> root;
        std::string directory;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "/tmp/zoriva-1000"},
        {"", "/tmp/zoriva-1000"},
        {"relative/dir", "/tmp/zoriva-1000"},
        {"/srv/desk", "/srv/desk/zoriva-1000"},
    };
    for (const Case& c : cases) {
        const InstancePaths paths = instancePaths(c.root, 1000);
        EXPECT_EQ(paths.directory, c.directory) << c.root.value_or("(unset)");
        EXPECT_EQ(paths.socket, std::filesystem::path(c.directory) / "instance.sock");
        EXPECT_EQ(paths.lock, std::filesystem::path(c.directory) / "instance.lock");
    }
}

// Success is nullopt: a missing directory is created and an open one is tightened, both to 0700. A
// symbolic link, a plain file, or another user's directory is refused with a reason containing the
// given text.
TEST(InstanceDirectoryTest, ClosesOurDirectoryAndRefusesOneThatIsNotOurs) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> arrange;
        std::optional<std::string> refusal;  // a part of the reason
    };
    const std::vector<Case> cases = {
        {"missing", [](const std::filesystem::path&) {}, std::nullopt},
        {"open to others", [](const std::filesystem::path& d) { ::mkdir(d.c_str(), 0777), ::chmod(d.c_str(), 0777); },
         std::nullopt},
        {"a symbolic link to a directory",
         [](const std::filesystem::path& d) { std::filesystem::create_directory_symlink("/tmp", d); },
         "is not a directory"},
        {"a file", [](const std::filesystem::path& d) { std::ofstream(d.string()) << "x"; }, "is not a directory"},
        {"another user's", [](const std::filesystem::path& d) { ::mkdir(d.c_str(), 0700), (void)::chown(d.c_str(), nobody, nobody); },
         "belongs to another user"},
    };
    for (const Case& c : cases) {
        TemporaryDirectory parent;
        const std::filesystem::path directory = parent.path() / "zoriva";
        c.arrange(directory);
        const auto refused = prepareInstanceDirectory(directory);
        if (c.refusal) {
            ASSERT_TRUE(refused.has_value()) << c.name;
            EXPECT_THAT(*refused, HasSubstr(*c.refusal)) << c.name;
            continue;
        }
        EXPECT_EQ(refused, std::nullopt) << c.name;
        struct stat status {};
        // lstat, not stat, so that a symbolic link left in place could never pass as a directory.
        ASSERT_EQ(::lstat(directory.c_str(), &status), 0) << c.name;
        EXPECT_TRUE(S_ISDIR(status.st_mode)) << c.name;
        EXPECT_EQ(status.st_mode & 0777, 0700u) << c.name;
    }
}

}  // namespace
}  // namespace zoriva
