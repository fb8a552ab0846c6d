/*
 * Passes settings documents from the owner to one background thread through the mutex-guarded
 * Shared block. write stores the newest document and counts it, run writes it and records the
 * count it covered, and flush waits on those counts. The thread holds its own reference to Shared,
 * so it can keep running after a detached destructor.
 */
#include "SettingsWriter.hpp"

#include <utility>

namespace zoriva {

// What the thread and the owner share; the thread may outlive the owner.
struct SettingsWriter::Shared {
    Write write;
    std::mutex mutex;  // guards every member below
    std::condition_variable changed;
    Written written;  // dropped when the owner goes
    std::optional<QByteArray> waiting;
    std::uint64_t given = 0;     // documents given so far
    std::uint64_t finished = 0;  // of those, the ones written, failed or replaced
    bool isEnding = false;
};

SettingsWriter::SettingsWriter(Write write, Written written)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->write = std::move(write);
    m_shared->written = std::move(written);
    m_thread = std::thread([shared = m_shared] { run(shared); });
}

SettingsWriter::~SettingsWriter() {
    // Flushes first so that the last document is written before the thread is told to end; run
    // returns only when nothing is waiting.
    const bool flushed = flush(quitPatience);
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->isEnding = true;
        // Cleared under the lock, so a detached thread finishing a late write reports to no one.
        m_shared->written = nullptr;
    }
    m_shared->changed.notify_all();
    // Joins only after a successful flush; joining a thread stuck in a write would block here.
    if (flushed) {
        m_thread.join();
    } else {
        m_thread.detach();
    }
}

void SettingsWriter::write(QByteArray document) {
    {
        const std::lock_guard lock(m_shared->mutex);
        // Replaces any document not yet picked up. The replaced one counts as finished once a
        // newer one, covering its number, is written.
        m_shared->waiting = std::move(document);
        ++m_shared->given;
    }
    m_shared->changed.notify_all();
}

bool SettingsWriter::flush(std::chrono::milliseconds patience) {
    std::unique_lock lock(m_shared->mutex);
    const std::uint64_t wanted = m_shared->given;
    return m_shared->changed.wait_for(lock, patience, [&] { return m_shared->finished >= wanted; });
}

void SettingsWriter::run(const std::shared_ptr<Shared>& shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->changed.wait(lock, [&] { return shared->waiting || shared->isEnding; });
        if (!shared->waiting) return;
        const QByteArray document = *std::exchange(shared->waiting, std::nullopt);
        // Example: with documents 1 to 3 given and 3 waiting, covers is 3, so finishing it also
        // satisfies a flush that wanted 2.
        const std::uint64_t covers = shared->given;
        // Unlocked during the write, so write and flush never wait on a slow disk.
        lock.unlock();
        const std::optional<std::string> failure = shared->write(document);
        lock.lock();
        if (shared->written) shared->written(failure);
        shared->finished = covers;
        shared->changed.notify_all();
    }
}

}  // namespace zoriva
