/*
 * Codes participants' cameras into loops on one worker thread and gives callers a shared future
 * for each result. LoopOf queues a job and remembers its future by user and name; Run takes the
 * jobs in order and fulfils their promises. Both use m_lock, which is free while a camera is made
 * or coded.
 */
#include "conference_engine/engine_camera_coder.h"

#include "conference_engine/engine_threads.h"

namespace conference_engine {

CameraCoder::CameraCoder(int fps) : m_fps(fps) {
    m_thread = std::thread([this] { Run(); });
}

CameraCoder::~CameraCoder() {
    // Jobs still queued are taken out under the lock and answered with null after the join, so a
    // waiting caller gets an empty loop and not a broken promise.
    std::deque<Job> left;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
        left.swap(m_queue);
    }
    m_wake.notify_all();
    m_thread.join();
    for (Job& job : left) job.done.set_value(nullptr);
}

CameraCoder::Loop CameraCoder::LoopOf(int user, const std::string& name,
                                      const std::function<std::unique_ptr<PictureSource>()>& make) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_loops.find(user);
        if (found != m_loops.end() && found->second.first == name) return found->second.second;
    }
    Job job;
    job.camera = make();
    Loop loop = job.done.get_future().share();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A refused job is not remembered, so a later call makes the camera again.
        if (m_stop || !job.camera) {
            job.done.set_value(nullptr);
            return loop;
        }
        m_loops[user] = {name, loop};
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_all();
    return loop;
}

void CameraCoder::Forget(int user) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_loops.erase(user);
}

void CameraCoder::Run() {
    NameEngineThread("engine-coder");
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop) return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        job.done.set_value(CodeCameraLoop(*job.camera, kKbps, m_fps, kLoopSeconds));
    }
}

}  // namespace conference_engine
