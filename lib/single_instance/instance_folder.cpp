/*
 * Builds the paths of a user's single-instance files; the path functions join their texts
 * unchecked, so a name goes through IsInstanceName first.
 */
#include "single_instance/instance_folder.h"

#include "platform/files/runtime_folder.h"

namespace v7::single_instance {

std::string InstanceFolder() {
    const std::string runtime = v7::platform::UserRuntimeFolder();
    if (runtime.empty()) return std::string();
    const std::string folder = runtime + "/pellinord7";
    return v7::platform::MakePrivateFolder(folder) ? folder : std::string();
}

bool IsInstanceName(const std::string& name) {
    // Refusing a leading dot also refuses "." and "..", and '/' fails the test below, so a name
    // cannot lead out of its folder.
    if (name.empty() || name.size() > 64 || name[0] == '.') {
        return false;
    }
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

std::string LockFileName(const std::string& name) { return name + ".lock"; }

std::string SocketPath(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".socket";
}

}  // namespace v7::single_instance
