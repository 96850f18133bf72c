#pragma once
// The participants' cameras coded once, apart from their drawing: a thread of
// its own codes a camera's first key interval when the client first shows that
// camera, and every later showing of it (a layout change, a cell handed over
// again) plays the same loop. A camera is coded again only under another name
// or after Forget (its owner left, or turned it off).
//
// Threads: Loop runs on the GUI thread, where the camera's texts are laid out;
// Forget on any thread. The coder thread draws and codes one camera at a time;
// the lock guards the loops and the queue.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "conference_engine/engine_pictures.h"

namespace conference_engine {

class CameraCoder {
public:
    using Loop = std::shared_future<std::shared_ptr<const CodedLoop>>;

    // A camera cell's rate, and a loop of one key interval.
    static constexpr int kKbps = 256;
    static constexpr int kLoopSeconds = 2;

    // Loops of `fps` pictures a second.
    explicit CameraCoder(int fps);
    // Cameras still queued are not coded: their loops come empty.
    ~CameraCoder();
    CameraCoder(const CameraCoder&) = delete;
    CameraCoder& operator=(const CameraCoder&) = delete;

    // GUI thread. The loop of `user`'s camera shown as `name`; `make` draws the
    // camera, and is called only when no loop of that name is known yet.
    Loop LoopOf(int user, const std::string& name,
                const std::function<std::unique_ptr<PictureSource>()>& make);
    void Forget(int user);

private:
    struct Job {
        std::unique_ptr<PictureSource> camera;
        std::promise<std::shared_ptr<const CodedLoop>> done;
    };
    void Run();

    const int m_fps;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<int, std::pair<std::string, Loop>> m_loops;  // guarded by m_lock
    std::deque<Job> m_queue;                              // guarded by m_lock
    bool m_stop = false;                                  // guarded by m_lock
    std::thread m_thread;
};

}  // namespace conference_engine
