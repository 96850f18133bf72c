#include "host_settings.h"

#include <sys/stat.h>

#include <cctype>
#include <memory>

#include "config/ini_image.h"

namespace {

constexpr int kMinMillis = 100;
constexpr int kMaxMillis = 3600000;
constexpr size_t kMaxUnitLength = 255;

int ReadMillis(const CIniImage& image, const char* group, const char* key, int fallback) {
    const auto value = image.ReadNumber(group, key);
    return value && *value >= kMinMillis && *value <= kMaxMillis ? *value : fallback;
}

}  // namespace

bool IsServiceUnitName(const std::string& unit) {
    static const std::string kSuffix = ".service";
    if (unit.size() <= kSuffix.size() || unit.size() > kMaxUnitLength || unit[0] == '-')
        return false;
    if (unit.compare(unit.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) return false;
    for (const unsigned char c : unit) {
        if (!std::isalnum(c) &&
            std::string(":-_.\\@").find(static_cast<char>(c)) == std::string::npos)
            return false;
    }
    return true;
}

UpdaterHostSettings LoadUpdaterHostSettings(const std::string& path) {
    UpdaterHostSettings settings;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return settings;
    const auto image = CIniImage::FromFile(path);
    if (!image) return settings;
    const auto unit = image->ReadValue("/ScheduleService", "Unit");
    if (unit && IsServiceUnitName(*unit))
        settings.services.units["Schedule Recording Service"] = *unit;
    settings.services.bUserManager =
        image->ReadNumber("/ScheduleService", "UserManager").value_or(0) == 1;
    settings.nServiceLimitMillis =
        ReadMillis(*image, "/ScheduleService", "LimitMs", settings.nServiceLimitMillis);
    settings.nEndProcessMillis =
        ReadMillis(*image, "/Programs", "EndTimeoutMs", settings.nEndProcessMillis);
    const auto seconds = image->ReadNumber("/Server", "RequestTimeoutSeconds");
    if (seconds && *seconds >= 1 && *seconds <= 3600) settings.nRequestTimeoutSeconds = *seconds;
    return settings;
}
