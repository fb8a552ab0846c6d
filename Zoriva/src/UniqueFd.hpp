// Owns one POSIX descriptor and closes it when it goes.
#pragma once

#include <unistd.h>

#include <utility>

namespace zoriva {

// Move-only owner of a descriptor, where -1 means none. A move hands the descriptor over and
// leaves the source at -1, and reset or destruction closes it once.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int descriptor) : m_descriptor(descriptor) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        // A self-move is skipped, because reset would otherwise close the very descriptor being
        // kept.
        if (this != &other) {
            reset();
            m_descriptor = std::exchange(other.m_descriptor, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_descriptor; }
    explicit operator bool() const { return m_descriptor >= 0; }

    void reset() {
        // Set to -1 after closing, so a second reset or the destructor does not close it again.
        if (m_descriptor >= 0) ::close(m_descriptor);
        m_descriptor = -1;
    }

private:
    int m_descriptor = -1;
};

}  // namespace zoriva
