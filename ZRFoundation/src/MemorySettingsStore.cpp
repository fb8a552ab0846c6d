/*
 * Keeps settings in an in-memory map keyed by string, whose values are variants filled by the
 * string and boolean setters. A getter returns a value only when the stored alternative matches
 * the requested type.
 */
#include "zoriva/foundation/MemorySettingsStore.hpp"

#include <utility>

namespace zoriva {

namespace {

template <typename T, typename Map>
std::optional<T> lookUp(const Map& values, std::string_view key) {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    // A key stored as a boolean and read as a string, or the reverse, gives nullopt just as a
    // missing key does.
    if (const T* value = std::get_if<T>(&found->second)) return *value;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> MemorySettingsStore::string(std::string_view key) const {
    return lookUp<std::string>(m_values, key);
}

std::optional<bool> MemorySettingsStore::boolean(std::string_view key) const {
    return lookUp<bool>(m_values, key);
}

bool MemorySettingsStore::setString(std::string_view key, std::string value) {
    // insert_or_assign replaces any earlier value of either type, and both setters always report
    // success.
    m_values.insert_or_assign(std::string(key), std::move(value));
    return true;
}

bool MemorySettingsStore::setBoolean(std::string_view key, bool value) {
    m_values.insert_or_assign(std::string(key), value);
    return true;
}

}  // namespace zoriva
