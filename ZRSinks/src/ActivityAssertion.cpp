/*
 * Keeps an activity reason between `begin` and `end` without holding off idle sleep. A second
 * `begin` before `end` is ignored, and the destructor ends it.
 */
#include "zoriva/sinks/ActivityAssertion.hpp"

#include <atomic>

#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

ActivityAssertion::ActivityAssertion(std::string_view logCategory) : m_logCategory(logCategory) {}

ActivityAssertion::~ActivityAssertion() { end(); }

void ActivityAssertion::begin(std::string_view reason) {
    if (m_token) return;
    m_token = std::string(reason);
    // Shared by every instance, so the notice is logged once per process.
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) {
        ZRLog::logger(m_logCategory)
            ->info("Idle sleep is not held off while {}: no session inhibit facility", reason);
    }
}

void ActivityAssertion::end() { m_token.reset(); }

}  // namespace zoriva
