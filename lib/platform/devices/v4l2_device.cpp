/*
 * Lists the video character devices of a folder and opens them for ioctl, mmap and poll work
 * directly on a kernel descriptor. The source scans the folder anew for each listing and keeps
 * nothing but the folder's name. An opened device owns its descriptor until it is destroyed. That
 * descriptor is non-blocking, so a caller waits in Poll before it asks for a filled buffer through
 * Ioctl.
 */
#include "platform/devices/v4l2_device.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace v7::platform {
namespace {

class KernelV4l2Device final : public IV4l2Device {
public:
    explicit KernelV4l2Device(int fd) : m_fd(fd) {}
    ~KernelV4l2Device() override { ::close(m_fd); }
    KernelV4l2Device(const KernelV4l2Device&) = delete;
    KernelV4l2Device& operator=(const KernelV4l2Device&) = delete;

    // The errno is the return value, so later calls cannot overwrite it before the caller looks. A
    // request interrupted by a signal is issued again with the same structure.
    int Ioctl(unsigned long request, void* argument) override {
        for (;;) {
            if (::ioctl(m_fd, request, argument) == 0) return 0;
            if (errno != EINTR) return errno != 0 ? errno : EIO;
        }
    }

    void* Map(size_t length, int64_t offset) override {
        void* address =
            ::mmap(nullptr, length, PROT_READ, MAP_SHARED, m_fd, static_cast<off_t>(offset));
        // mmap reports failure as MAP_FAILED, which is not null.
        return address == MAP_FAILED ? nullptr : address;
    }

    void Unmap(void* address, size_t length) override {
        if (address != nullptr) ::munmap(address, length);
    }

    int Poll(int timeoutMs) override {
        pollfd entry{m_fd, POLLIN, 0};
        // poll takes a negative timeout as "wait for ever"; raised to 0 it only looks.
        const int result = ::poll(&entry, 1, std::max(0, timeoutMs));
        // An interrupted wait counts as a timeout, so 0 can come back before the time is up.
        if (result < 0) return errno == EINTR ? 0 : -1;
        if (result == 0) return 0;
        // poll reports these flags without being asked for them. With POLLIN set too the result is
        // 1, so a buffer that is ready can still be fetched.
        if ((entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (entry.revents & POLLIN) == 0)
            return -1;
        return 1;
    }

private:
    int m_fd;
};

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    // readdir gives no fixed order; sorted names let LinkTo pick the same link each time when
    // several resolve to one node.
    std::sort(names.begin(), names.end());
    return names;
}

bool IsVideoNodeName(const std::string& name) {
    // At least one digit must follow: "video0" passes, "video" and "video0a" do not.
    if (name.size() <= 5 || name.compare(0, 5, "video") != 0) return false;
    return std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first link of `folder` that resolves to `target`, as a full path.
std::string LinkTo(const std::string& folder, const std::string& target) {
    for (const std::string& name : FolderEntries(folder)) {
        const std::string link = folder + "/" + name;
        if (RealPath(link) == target) return link;
    }
    return {};
}

class KernelV4l2Source final : public IV4l2Source {
public:
    explicit KernelV4l2Source(std::string folder) : m_folder(std::move(folder)) {}

    std::vector<V4l2NodeInfo> ListNodes() override {
        std::vector<V4l2NodeInfo> nodes;
        for (const std::string& name : FolderEntries(m_folder)) {
            if (!IsVideoNodeName(name)) continue;
            V4l2NodeInfo info;
            info.node = m_folder + "/" + name;
            struct stat status {};
            if (::stat(info.node.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) continue;
            const std::string target = RealPath(info.node);
            info.byId = LinkTo(m_folder + "/v4l/by-id", target);
            info.byPath = LinkTo(m_folder + "/v4l/by-path", target);
            nodes.push_back(std::move(info));
        }
        // video10 after video9.
        std::stable_sort(nodes.begin(), nodes.end(),
                         [](const V4l2NodeInfo& a, const V4l2NodeInfo& b) {
                             // The paths differ only in their digits, so the shorter one has the
                             // smaller number: "/dev/video9" (11 characters) comes before
                             // "/dev/video10" (12), which plain text order would reverse.
                             return a.node.size() != b.node.size() ? a.node.size() < b.node.size()
                                                                   : a.node < b.node;
                         });
        return nodes;
    }

    std::unique_ptr<IV4l2Device> Open(const std::string& node) override {
        const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat status {};
        // Checks the opened descriptor, not the path, which could name something else by now.
        if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<KernelV4l2Device>(fd);
    }

private:
    std::string m_folder;
};

}  // namespace

std::unique_ptr<IV4l2Source> MakeKernelV4l2Source(const std::string& deviceFolder) {
    return std::make_unique<KernelV4l2Source>(deviceFolder);
}

}  // namespace v7::platform
