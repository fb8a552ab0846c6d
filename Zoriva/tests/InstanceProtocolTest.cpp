/*
 * Exercises the line protocol with no sockets involved. parseRequest maps one line, without its
 * newline, to a Request or to nothing; requestLine is its inverse plus a newline. LineFramer
 * collects appended bytes and yields complete lines one at a time through next, which reports
 * needMore when no newline is buffered and tooLong once a line exceeds maxLineBytes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "InstanceProtocol.hpp"

namespace zoriva::instance {
namespace {

// Matching is exact and case-sensitive: "intent " with an empty token still parses, because
// refusing empty tokens is left to intent parsing, while a trailing space after show is refused.
TEST(InstanceProtocolTest, ParsesRequestsAndRefusesAnythingElse) {
    struct Case {
        std::string line;
        std::optional<Request> request;
    };
    const std::vector<Case> cases = {
        {"show", ShowRequest{}},
        {"intent panic", IntentRequest{"panic"}},
        {"intent setShared:true:edid-10AC:A0B1", IntentRequest{"setShared:true:edid-10AC:A0B1"}},
        {"intent ", IntentRequest{""}},
        {"show ", std::nullopt},
        {"Show", std::nullopt},
        {"intent", std::nullopt},
        {"intentpanic", std::nullopt},
        {"", std::nullopt},
    };
    // The quotes in the failure message make trailing spaces visible.
    for (const Case& c : cases) EXPECT_EQ(parseRequest(c.line), c.request) << '"' << c.line << '"';
}

// requestLine must end in exactly one newline, and the line without it must parse back to the same
// request.
TEST(InstanceProtocolTest, RequestLinesParseBack) {
    for (const Request& request : std::vector<Request>{ShowRequest{}, IntentRequest{"setLens:zoom:2"}}) {
        const std::string line = requestLine(request);
        ASSERT_TRUE(line.ends_with("\n"));
        EXPECT_EQ(parseRequest(std::string_view(line).substr(0, line.size() - 1)), request);
    }
}

// Drains every complete line; last receives the status that stopped the loop, needMore or tooLong.
std::vector<std::string> linesOf(LineFramer& framer, LineFramer::Status& last) {
    std::vector<std::string> lines;
    std::string line;
    while ((last = framer.next(line)) == LineFramer::Status::line) lines.push_back(line);
    return lines;
}

TEST(InstanceProtocolTest, FramerJoinsLinesSplitAcrossReads) {
    LineFramer framer;
    LineFramer::Status last{};
    // A partial line stays buffered and yields nothing until its newline arrives.
    framer.append("intent pa");
    EXPECT_TRUE(linesOf(framer, last).empty());
    EXPECT_EQ(last, LineFramer::Status::needMore);
    EXPECT_FALSE(framer.hasCompleteLine());
    framer.append("nic\n\nshow\nint");
    EXPECT_TRUE(framer.hasCompleteLine());
    // The blank line between the two newlines is delivered as an empty string, not skipped; "int"
    // stays buffered.
    EXPECT_EQ(linesOf(framer, last), (std::vector<std::string>{"intent panic", "", "show"}));
    EXPECT_EQ(last, LineFramer::Status::needMore);
    framer.append("ent goLive\n");
    EXPECT_EQ(linesOf(framer, last), (std::vector<std::string>{"intent goLive"}));
}

TEST(InstanceProtocolTest, FramerGivesUpOnALineOverTheLimitForGood) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> linesBefore;
        bool tooLong;
    };
    // Exactly maxLineBytes is allowed; the cases probe that bound and one byte past it.
    const std::string longest(maxLineBytes, 'x');
    const std::vector<Case> cases = {
        {"a line of the longest length", longest + "\nshow\n", {longest, "show"}, false},
        {"a line one byte longer", longest + "x\nshow\n", {}, true},
        {"an unfinished tail one byte longer", "show\n" + longest + "x", {"show"}, true},
        {"an unfinished tail of the longest length", longest, {}, false},
    };
    for (const Case& c : cases) {
        LineFramer framer;
        framer.append(c.bytes);
        LineFramer::Status last{};
        EXPECT_EQ(linesOf(framer, last), c.linesBefore) << c.name;
        EXPECT_EQ(last, c.tooLong ? LineFramer::Status::tooLong : LineFramer::Status::needMore) << c.name;
        if (!c.tooLong) continue;
        // tooLong is permanent: even a valid line appended afterwards is never delivered.
        framer.append("show\n");
        EXPECT_EQ(linesOf(framer, last), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(last, LineFramer::Status::tooLong) << c.name;
    }
}

}  // namespace
}  // namespace zoriva::instance
