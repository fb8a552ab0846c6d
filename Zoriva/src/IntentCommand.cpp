/*
 * Runs the command line's side of the instance channel. For intents, it checks every token
 * locally, sends them all in one askInstance exchange and turns each reply line into a word
 * printed after its token. For a second launch, it keeps asking for a show until the running
 * instance listens or the wait ends. Exit codes come from IntentCommandStatus, per-token results
 * go to `out`, and everything else goes to `errors`.
 */
#include "IntentCommand.hpp"

#include <string>
#include <thread>
#include <variant>

#include "InstanceClient.hpp"
#include "InstanceProtocol.hpp"
#include "zoriva/control/IntentToken.hpp"

namespace zoriva {

namespace {

// A second launch retries a missing socket for up to 2000 ms, sleeping 50 ms between tries, so
// there are no more than about forty tries while the first instance starts listening.
constexpr std::chrono::milliseconds listenWait{2000};
constexpr std::chrono::milliseconds listenPoll{50};

// A display identity never holds a line break, and the protocol cannot carry one.
bool isSendable(const std::string& token) {
    // The size bound leaves room for the 7-byte "intent " prefix, so the request line built from
    // the token stays within instance::maxLineBytes.
    return token.size() <= instance::maxLineBytes - std::string_view("intent ").size() &&
           token.find('\n') == std::string::npos && IntentToken::intent(token).has_value();
}

// The exact applied reply prints "applied". A reply starting with the refused prefix prints its
// remainder in parentheses, so the prefix followed by "busy" gives "refused (busy)". Anything else
// counts as refused.
std::string outcome(const std::string& reply) {
    if (reply == instance::appliedReply) return "applied";
    if (reply.starts_with(instance::refusedPrefix)) {
        return "refused (" + reply.substr(instance::refusedPrefix.size()) + ")";
    }
    return "refused (unexpected answer)";
}

}  // namespace

int runIntentCommand(const std::vector<std::string>& tokens, const InstancePaths& paths, std::ostream& out,
                     std::ostream& errors) {
    // Every bad token is reported, not just the first, and nothing is sent unless all pass, so one
    // bad token leaves the running instance untouched.
    bool allSendable = true;
    for (const auto& token : tokens) {
        if (isSendable(token)) continue;
        errors << "zoriva: not an intent: " << token << "\n";
        allSendable = false;
    }
    if (!allSendable) return IntentCommandStatus::notAnIntent;

    // All tokens go in one exchange and in order; the loop below pairs reply i with token i.
    std::vector<instance::Request> requests;
    for (const auto& token : tokens) requests.push_back(instance::IntentRequest{token});
    const InstanceAnswer answer = askInstance(paths.socket, requests, intentPatience);
    if (std::holds_alternative<NotRunning>(answer)) {
        errors << "zoriva: Zoriva is not running\n";
        return IntentCommandStatus::notRunning;
    }
    if (const auto* foreign = std::get_if<ForeignListener>(&answer)) {
        errors << "zoriva: " << paths.socket.string() << " is served by "
               << (foreign->user ? "user " + std::to_string(*foreign->user) : std::string("an unknown user"))
               << ", not by you; nothing was sent\n";
        return IntentCommandStatus::refused;
    }
    const auto& replies = std::get<std::vector<std::string>>(answer);
    int status = IntentCommandStatus::applied;
    for (std::size_t index = 0; index < tokens.size(); ++index) {
        // Tokens past the end of the reply list print "no answer". Any result other than applied
        // makes the status refused, so three tokens with two applied replies print a third "no
        // answer" and return 1.
        const std::string result = index < replies.size() ? outcome(replies[index]) : "no answer";
        out << tokens[index] << ": " << result << "\n";
        if (result != "applied") status = IntentCommandStatus::refused;
    }
    return status;
}

int bringRunningInstanceForward(const InstancePaths& paths, std::ostream& errors) {
    const auto deadline = std::chrono::steady_clock::now() + listenWait;
    // Only NotRunning is retried; a foreign listener or any reply ends the loop at once.
    InstanceAnswer answer = askInstance(paths.socket, {instance::ShowRequest{}}, instancePatience);
    while (std::holds_alternative<NotRunning>(answer) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(listenPoll);
        answer = askInstance(paths.socket, {instance::ShowRequest{}}, instancePatience);
    }
    const auto* replies = std::get_if<std::vector<std::string>>(&answer);
    // Success needs exactly one reply equal to shownReply. A foreign listener, a timeout or any
    // other reply falls through to the message and refused.
    if (replies && replies->size() == 1 && replies->front() == instance::shownReply) {
        errors << "zoriva: Zoriva already runs for this user; brought it forward\n";
        return 0;
    }
    errors << "zoriva: Zoriva is already running but did not answer\n";
    return IntentCommandStatus::refused;
}

}  // namespace zoriva
