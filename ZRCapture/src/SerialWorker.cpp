/*
 * Runs queued jobs one at a time on a single thread that shares a heap-held queue, mutex and flag
 * with the object. Each job's promise is fulfilled after it runs and its captures are released,
 * and stop breaks the promises of jobs not yet begun.
 */
#include "SerialWorker.hpp"

namespace zoriva {

SerialWorker::SerialWorker()
    : m_shared(std::make_shared<Shared>()), m_thread([shared = m_shared] { run(shared); }) {}

std::shared_future<void> SerialWorker::enqueue(Job job) {
    Pending pending{std::move(job), {}};
    std::shared_future<void> handle = pending.done.get_future().share();
    {
        const std::lock_guard lock(m_shared->mutex);
        if (m_shared->stopping) return handle;  // `pending` goes, breaking the promise
        m_shared->queue.push_back(std::move(pending));
    }
    m_shared->wake.notify_one();
    return handle;
}

void SerialWorker::stop() {
    std::deque<Pending> dropped;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        dropped.swap(m_shared->queue);
    }
    m_shared->wake.notify_one();
    if (!m_thread.joinable()) return;
    // Joining its own thread would throw, so a worker stopping itself detaches and relies on the
    // shared state outliving the object.
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

void SerialWorker::run(const std::shared_ptr<Shared>& shared) {
    for (;;) {
        Pending next;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stopping || !shared->queue.empty(); });
            // stop empties the queue, so an empty queue after the wait means stopping.
            if (shared->queue.empty()) return;
            next = std::move(shared->queue.front());
            shared->queue.pop_front();
        }
        next.job();
        next.job = nullptr;  // whatever the job held is released here, on the worker
        next.done.set_value();
    }
}

}  // namespace zoriva
