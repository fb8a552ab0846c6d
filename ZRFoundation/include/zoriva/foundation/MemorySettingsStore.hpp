// A SettingsStore held in memory only, for tests and for runs without a disk store.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "zoriva/foundation/SettingsStore.hpp"

namespace zoriva {

class MemorySettingsStore final : public SettingsStore {
public:
    std::optional<std::string> string(std::string_view key) const override;
    std::optional<bool> boolean(std::string_view key) const override;

    bool setString(std::string_view key, std::string value) override;
    bool setBoolean(std::string_view key, bool value) override;

private:
    std::map<std::string, std::variant<std::string, bool>, std::less<>> m_values;
};

}  // namespace zoriva
