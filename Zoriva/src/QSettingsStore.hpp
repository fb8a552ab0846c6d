// The settings store on disk: a JSON object whose values are strings or
// booleans, so each keeps its kind across runs, at
// $XDG_CONFIG_HOME/zoriva/settings.json, or ~/.config/zoriva/settings.json.
//
// A file that cannot be read or is not an object is moved aside (renamed
// with ".broken-" and the UTC time appended), logged, and the store starts
// empty, so Zoriva starts with its defaults. A value of another kind is
// logged, reads as unset and is written back as it was, so the rest of the
// file counts and nothing in it is lost. Every change is written at once
// through a temporary file flushed to disk and renamed over the old one, so
// the file is always either the old settings or the new ones; a write that
// fails is logged when it starts failing and tried again with the next change.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <QJsonObject>

#include "zoriva/foundation/SettingsStore.hpp"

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

    bool setString(std::string_view key, std::string value) override;
    bool setBoolean(std::string_view key, bool value) override;

private:
    void open();
    bool save();

    std::filesystem::path m_file;
    QJsonObject m_values;
    bool m_isFailing = false;  // the last write failed
};

}  // namespace zoriva
