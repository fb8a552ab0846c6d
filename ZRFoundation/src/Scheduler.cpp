/*
 * Prints a timer ID as Timer# followed by its value.
 */
#include "zoriva/foundation/Scheduler.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, Scheduler::TimerID timer) {
    return out << "Timer#" << timer.value;
}

}  // namespace zoriva
