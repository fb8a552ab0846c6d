// One worker thread running jobs strictly in the order they were enqueued.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace zoriva {

class SerialWorker {
public:
    using Job = std::function<void()>;

    SerialWorker();
    ~SerialWorker() { stop(); }
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // The handle completes after `job` and every job enqueued before it have
    // run. After `stop` nothing runs and the handle reports a broken promise.
    std::shared_future<void> enqueue(Job job);

    // Drops the jobs that have not begun and waits for the running one, unless
    // called from the worker itself. Idempotent.
    void stop();

private:
    struct Pending {
        Job job;
        std::promise<void> done;
    };
    struct Shared {
        std::mutex mutex;  // guards the members below
        std::condition_variable wake;
        std::deque<Pending> queue;
        bool stopping = false;
    };

    static void run(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;  // outlives this object when the worker stops itself
    std::thread m_thread;
};

}  // namespace zoriva
