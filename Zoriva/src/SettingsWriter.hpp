// Writes the settings file on a thread of its own, so that a slow or stuck
// disk (a network home, a drive that stalls, a flush to disk behind a busy
// writer) never holds up the main loop, where a Panic must reach the screen
// at once. Only the newest document matters: one given while another is
// being written replaces any still waiting, so documents are written in the
// order given, some skipped, and the file always ends as the last one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <QByteArray>

namespace zoriva {

class SettingsWriter {
public:
    // Writes one document whole; the reason when it could not. Runs on the writer's thread.
    using Write = std::function<std::optional<std::string>(const QByteArray& document)>;
    // Told how each document written went, on the writer's thread; never after the writer is gone.
    using Written = std::function<void(const std::optional<std::string>& failure)>;

    SettingsWriter(Write write, Written written);
    // Gives what is still waiting `quitPatience` to be written, then lets the
    // thread finish on its own: a stuck disk must not keep Zoriva from ending.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    static constexpr std::chrono::seconds quitPatience{10};

    void write(QByteArray document);
    // Waits until every document given so far is written or has failed, at
    // most `patience`; false when the disk has not answered by then.
    bool flush(std::chrono::milliseconds patience);

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

}  // namespace zoriva
