// The settings store on disk: a JSON object whose values are strings or
// booleans, so each keeps its kind across runs, at
// $XDG_CONFIG_HOME/zoriva/settings.json, or ~/.config/zoriva/settings.json.
//
// A file that cannot be read or is not an object is moved aside (renamed
// with ".broken-" and the UTC time appended), logged, and the store starts
// empty, so Zoriva starts with its defaults. A value of another kind is
// logged, reads as unset and is written back as it was, so the rest of the
// file counts and nothing in it is lost. Every change is written at once,
// off the main loop (see SettingsWriter), through a temporary file flushed to
// disk and renamed over the old one, so the file is always either the old
// settings or newer ones; a write that fails is logged when writes start
// failing, told through `onWritesWorking`, and tried again with the next change.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QJsonObject>

#include "SettingsWriter.hpp"
#include "zoriva/foundation/Scheduler.hpp"
#include "zoriva/foundation/SettingsStore.hpp"

namespace zoriva {

class QSettingsStore final : public SettingsStore {
public:
    // Writes the whole file; the reason when it could not. Called off the main loop.
    using FileWrite = std::function<std::optional<std::string>(const std::filesystem::path& file, const QByteArray& document)>;

    // Larger files are refused as broken: settings are a few kilobytes.
    static constexpr std::size_t maxFileBytes = 4 * 1024 * 1024;

    // `xdgConfigHome` and `home` are the environment's values, none when unset.
    static std::filesystem::path settingsFile(const std::optional<std::string>& xdgConfigHome,
                                              const std::optional<std::string>& home);
    // From this process's environment.
    static std::filesystem::path settingsFile();

    // Through a temporary file flushed to disk and renamed over `file`.
    static std::optional<std::string> writeAtomically(const std::filesystem::path& file, const QByteArray& document);

    // Writes are told on `mainLoop`, which must outlive the store.
    QSettingsStore(std::filesystem::path file, Scheduler& mainLoop, FileWrite write = &writeAtomically);
    // Waits for the last change to reach the disk (see SettingsWriter).
    ~QSettingsStore() override;
    QSettingsStore(const QSettingsStore&) = delete;
    QSettingsStore& operator=(const QSettingsStore&) = delete;

    std::optional<std::string> string(std::string_view key) const override;
    std::optional<bool> boolean(std::string_view key) const override;

    // False while the last write that finished failed; the change is kept
    // and written with the next one all the same.
    bool setString(std::string_view key, std::string value) override;
    bool setBoolean(std::string_view key, bool value) override;

    // Waits until every change so far reached the disk or failed, at most
    // `patience`; false when the disk has not answered by then. For a
    // process that is about to end without destroying the store.
    bool flush(std::chrono::milliseconds patience);

private:
    void open();
    bool save();
    void written(const std::optional<std::string>& failure);

    std::filesystem::path m_file;
    QJsonObject m_values;
    bool m_isFailing = false;  // the last write that finished failed
    // Lets the writer's outcomes reach the store only while it lives.
    std::shared_ptr<QSettingsStore*> m_self = std::make_shared<QSettingsStore*>(this);
    SettingsWriter m_writer;  // last: its thread ends before the rest goes
};

}  // namespace zoriva
