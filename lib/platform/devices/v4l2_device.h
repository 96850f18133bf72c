#pragma once
// Video capture nodes: one interface over an open capture node (its ioctls,
// buffer mappings and readiness), and the place the nodes come from. The
// kernel's implementation opens /dev/video* nodes directly (no libv4l2
// emulation, so a camera offers only its own formats); the media engine puts
// in-process devices (the test pattern camera, scripted devices in tests)
// behind the same interface.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace v7::platform {

class IV4l2Device {
public:
    virtual ~IV4l2Device() = default;
    // One VIDIOC_* request with its structure; 0 on success, otherwise the
    // errno the request failed with (positive).
    virtual int Ioctl(unsigned long request, void* argument) = 0;
    // Maps `length` bytes of the node's buffer at `offset` (a buffer's
    // m.offset) read-only; null on failure. Unmap takes back what Map gave.
    virtual void* Map(size_t length, int64_t offset) = 0;
    virtual void Unmap(void* address, size_t length) = 0;
    // Waits at most `timeoutMs` for a filled buffer: 1 ready, 0 not within
    // the time, -1 an error (the device has gone).
    virtual int Poll(int timeoutMs) = 0;
};

// One capture node as a listing sees it.
struct V4l2NodeInfo {
    std::string node;    // what Open takes, e.g. "/dev/video0"
    std::string byId;    // its link under /dev/v4l/by-id, or empty
    std::string byPath;  // its link under /dev/v4l/by-path, or empty
};

class IV4l2Source {
public:
    virtual ~IV4l2Source() = default;
    // The nodes there are now, in name order; their capabilities are not
    // looked at here.
    virtual std::vector<V4l2NodeInfo> ListNodes() = 0;
    // Opens one node for capture; null when it cannot be opened.
    virtual std::unique_ptr<IV4l2Device> Open(const std::string& node) = 0;
};

// The kernel's nodes: "video*" entries of `deviceFolder` (character devices),
// with the links of its v4l/by-id and v4l/by-path folders that point at them.
std::unique_ptr<IV4l2Source> MakeKernelV4l2Source(const std::string& deviceFolder = "/dev");

}  // namespace v7::platform
