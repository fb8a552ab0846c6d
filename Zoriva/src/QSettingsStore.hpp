// The settings store on disk: a QSettings file of JSON (one object whose
// values are strings or booleans, so each keeps its kind across runs) at
// $XDG_CONFIG_HOME/zoriva/settings.json, or ~/.config/zoriva/settings.json.
//
// A file that cannot be read or is not such an object is moved aside
// (renamed with ".broken-" and the UTC time appended), logged, and the store
// starts empty, so Zoriva starts with its defaults. Every change is written
// at once through a temporary file renamed over the old one, so the file is
// always either the old settings or the new ones.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zoriva/foundation/SettingsStore.hpp"

class QSettings;

namespace zoriva {

class QSettingsStore final : public SettingsStore {
public:
    // Larger files are refused as broken: settings are a few kilobytes.
    static constexpr std::size_t maxFileBytes = 4 * 1024 * 1024;

    // `xdgConfigHome` and `home` are the environment's values, none when unset.
    static std::filesystem::path settingsFile(const std::optional<std::string>& xdgConfigHome,
                                              const std::optional<std::string>& home);
    // From this process's environment.
    static std::filesystem::path settingsFile();

    explicit QSettingsStore(std::filesystem::path file);
    ~QSettingsStore() override;
    QSettingsStore(const QSettingsStore&) = delete;
    QSettingsStore& operator=(const QSettingsStore&) = delete;

    std::optional<std::string> string(std::string_view key) const override;
    std::optional<bool> boolean(std::string_view key) const override;

    void setString(std::string_view key, std::string value) override;
    void setBoolean(std::string_view key, bool value) override;

private:
    void open();
    void save();

    std::filesystem::path m_file;
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace zoriva
