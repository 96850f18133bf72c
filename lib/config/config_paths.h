#pragma once
// Where the settings files lie: general.ini, server.ini and conf_record.ini in
// the profile's config folder, schedule.ini in the program folder's
// schedule/config folder.

#include <string>

#include "v7_common/profile_dir.h"
#include "v7_common/program_dir.h"

inline std::string ProfileConfigPath(const std::string& fileName) {
    return GetPellinord7ProfileDir() + "/config/" + fileName;
}

inline std::string ScheduleConfigPath() {
    return v7::common::GetProgramDir() + "/schedule/config/schedule.ini";
}
