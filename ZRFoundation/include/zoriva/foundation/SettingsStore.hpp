// The small key-value store that keeps the interface's flags and positions
// between runs. Production keeps it on disk under the application identifier;
// tests use MemorySettingsStore.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zoriva {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // None when the key was never set or holds a value of the other kind.
    virtual std::optional<std::string> string(std::string_view key) const = 0;
    virtual std::optional<bool> boolean(std::string_view key) const = 0;

    // False when the change is known not to be stored for the next run; the
    // store keeps it and writes it again with the next change. A store that
    // writes off the main loop answers before its write ends, from the
    // writes before it, and tells how the write went through `onWritesWorking`.
    virtual bool setString(std::string_view key, std::string value) = 0;
    virtual bool setBoolean(std::string_view key, bool value) = 0;

    // Told on the main loop when writes that were answered true start
    // failing (false), and when they work again (true).
    std::function<void(bool working)> onWritesWorking;
};

}  // namespace zoriva
