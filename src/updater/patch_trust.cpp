#include "patch_trust.h"

#include <strings.h>
#include <sys/stat.h>

bool IsCodeFile(const PatchFile& file, const std::string& programDir) {
    if (file.bComponent || file.bExe || file.bService) return true;
    const std::string& name = file.strName;
    if (name.find('.') == std::string::npos) return true;
    if (name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0) return true;
    const std::string target = PatchTargetPath(programDir, file);
    struct stat info {};
    return !target.empty() && ::stat(target.c_str(), &info) == 0 && (info.st_mode & 0111) != 0;
}

const PatchFile* FindCodeFile(const std::vector<PatchFile>& files, const std::string& programDir) {
    for (const PatchFile& file : files) {
        if (IsCodeFile(file, programDir)) return &file;
    }
    return nullptr;
}
