/*
 * Keeps the last screen facts seen by any probe in one process-wide store behind a mutex. current
 * reads RandR afresh, stores and returns the new facts, and falls back to the stored ones when the
 * state cannot be read; remember and lastSeen replace and copy the store.
 */
#include "zoriva/topology/ScreenFacts.hpp"

#include <mutex>

#include "zoriva/topology/RandrDisplays.hpp"
#include "zoriva/topology/RandrProbe.hpp"

namespace zoriva {

namespace {

struct Shared {
    std::mutex mutex;  // guards `lastSeen`
    ScreenFacts::Facts lastSeen;
};

Shared& shared() {
    static Shared facts;
    return facts;
}

}  // namespace

ScreenFacts::Facts ScreenFacts::current(x11::X11Connection& connection) {
    std::vector<std::string> problems;
    const std::optional<RandrState> state = readRandrState(connection, problems);
    if (!state) return lastSeen();
    // Problems from this read are not logged or returned.
    Facts facts = readRandr(*state).facts;
    remember(facts);
    return facts;
}

ScreenFacts::Facts ScreenFacts::lastSeen() {
    const std::lock_guard lock(shared().mutex);
    return shared().lastSeen;
}

void ScreenFacts::remember(Facts facts) {
    const std::lock_guard lock(shared().mutex);
    shared().lastSeen = std::move(facts);
}

}  // namespace zoriva
