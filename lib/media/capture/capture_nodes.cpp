/*
 * Finds and opens capture nodes through one process-wide source, with an in-process test camera
 * added while its switch is on. The source and the test clock share one mutex; the switch and the
 * frame rate are atomics that need no lock. Listing and opening both go through CurrentSource,
 * whose returned reference keeps a source alive after SetCaptureNodeSource has replaced it.
 */
#include "media/capture/capture_nodes.h"

#include <atomic>
#include <mutex>

#include "media/capture/test_pattern_camera.h"

namespace v7::media {
namespace {

struct NodeState {
    std::mutex lock;
    std::shared_ptr<v7::platform::IV4l2Source> source;
    std::function<int64_t()> cameraClock;
};

NodeState& State() {
    static NodeState state;
    return state;
}

std::atomic<bool> g_testCamera{false};
std::atomic<int> g_testCameraRate{30};

std::shared_ptr<v7::platform::IV4l2Source> CurrentSource() {
    NodeState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    // Makes the kernel source on first use, and again after SetCaptureNodeSource stored null,
    // which is how null restores the kernel.
    if (!state.source) state.source = v7::platform::MakeKernelV4l2Source();
    return state.source;
}

}  // namespace

void SetTestCameraEnabled(bool enabled) { g_testCamera = enabled; }
bool TestCameraEnabled() { return g_testCamera; }

void SetTestCameraFrameRate(int framesPerSecond) {
    // A rate outside 1 to 240 is ignored and the earlier one stays.
    if (framesPerSecond > 0 && framesPerSecond <= 240) g_testCameraRate = framesPerSecond;
}
int TestCameraFrameRate() { return g_testCameraRate; }

void SetTestCameraClock(std::function<int64_t()> clockUs) {
    NodeState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.cameraClock = std::move(clockUs);
}

std::function<int64_t()> TestCameraClock() {
    NodeState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.cameraClock;
}

void SetCaptureNodeSource(std::shared_ptr<v7::platform::IV4l2Source> source) {
    NodeState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.source = std::move(source);
}

std::vector<v7::platform::V4l2NodeInfo> ListCaptureNodes() {
    std::vector<v7::platform::V4l2NodeInfo> nodes = CurrentSource()->ListNodes();
    if (TestCameraEnabled()) {
        v7::platform::V4l2NodeInfo camera;
        camera.node = kTestCameraNode;
        camera.byId = "/dev/v4l/by-id/v7-test-pattern-camera";
        nodes.push_back(camera);
    }
    return nodes;
}

std::unique_ptr<v7::platform::IV4l2Device> OpenCaptureNode(const std::string& node) {
    if (node == kTestCameraNode) {
        // A test node name listed earlier no longer opens once the switch is off.
        if (!TestCameraEnabled()) return nullptr;
        return MakeTestPatternCamera();
    }
    return CurrentSource()->Open(node);
}

}  // namespace v7::media
