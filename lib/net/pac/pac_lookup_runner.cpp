#include "net/pac/pac_lookup_runner.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/log.h"

namespace {

// How long a worker without work stays for the next look-up.
constexpr std::chrono::seconds kIdleWorker{30};

struct Job {
    Job(PacResolver r, std::string h) : resolve(std::move(r)), host(std::move(h)) {}
    const PacResolver resolve;
    const std::string host;
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;                   // guarded by lock
    bool abandoned = false;              // guarded by lock
    std::optional<std::string> address;  // guarded by lock
};

// Never destroyed: workers still inside a slow look-up at exit find it intact.
struct Pool {
    std::mutex lock;
    std::condition_variable work;
    std::deque<std::shared_ptr<Job>> queue;  // guarded by lock
    int workers = 0;                         // guarded by lock
    int idle = 0;                            // guarded by lock
};

Pool& GetPool() {
    static Pool* const pool = new Pool();
    return *pool;
}

void Resolve(Job& job) {
    {
        std::lock_guard<std::mutex> hold(job.lock);
        if (job.abandoned) return;
    }
    std::optional<std::string> address;
    try {
        address = job.resolve(job.host);
    } catch (const std::exception& e) {
        V7_LOG_WARN("pac", "the look-up of %s failed: %s", job.host.c_str(), e.what());
        address.reset();  // a resolver that cannot answer has found nothing
    }
    {
        std::lock_guard<std::mutex> hold(job.lock);
        job.address = std::move(address);
        job.done = true;
    }
    job.finished.notify_all();
}

void Work() {
    Pool& pool = GetPool();
    std::unique_lock<std::mutex> hold(pool.lock);
    for (;;) {
        ++pool.idle;
        const bool got = pool.work.wait_for(hold, kIdleWorker, [&] { return !pool.queue.empty(); });
        --pool.idle;
        if (!got) {
            --pool.workers;
            return;
        }
        std::shared_ptr<Job> job = std::move(pool.queue.front());
        pool.queue.pop_front();
        hold.unlock();
        Resolve(*job);
        job.reset();  // the resolver's copy goes without the pool's lock held
        hold.lock();
    }
}

}  // namespace

PacLookupOutcome RunPacLookup(const PacResolver& resolve, const std::string& host,
                              std::chrono::steady_clock::time_point deadline) {
    auto job = std::make_shared<Job>(resolve, host);
    Pool& pool = GetPool();
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        if (pool.queue.size() >= kPacMaxQueuedLookups) return {};
        pool.queue.push_back(job);
        if (static_cast<std::size_t>(pool.idle) < pool.queue.size() &&
            pool.workers < kPacMaxLookupWorkers) {
            try {
                std::thread(&Work).detach();
                ++pool.workers;
            } catch (const std::exception& e) {
                // The queued job waits for a worker that is there, or times out.
                V7_LOG_WARN("pac", "no new look-up thread: %s", e.what());
            }
        }
    }
    pool.work.notify_one();
    std::unique_lock<std::mutex> hold(job->lock);
    if (!job->finished.wait_until(hold, deadline, [&] { return job->done; })) {
        job->abandoned = true;
        return {};
    }
    return {true, std::move(job->address)};
}
