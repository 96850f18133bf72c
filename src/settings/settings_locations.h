#pragma once
// Where the settings program finds its files: the profile's config folder for
// general.ini, server.ini and conf_record.ini, the program folder's
// schedule/config folder for schedule.ini, and the templates that the
// installation lays into the program folder's config folder.

#include <string>

struct SettingsLocations {
    std::string strProgramDir;  // without a final "/"
    std::string strProfileDir;  // without a final "/"

    std::string GeneralIni() const { return strProfileDir + "/config/general.ini"; }
    std::string ServerIni() const { return strProfileDir + "/config/server.ini"; }
    std::string ConfRecordIni() const { return strProfileDir + "/config/conf_record.ini"; }
    std::string ScheduleDir() const { return strProgramDir + "/schedule"; }
    std::string ScheduleIni() const { return ScheduleDir() + "/config/schedule.ini"; }
    std::string Template(const std::string& fileName) const {
        return strProgramDir + "/config/" + fileName;
    }
};

// The running program's folder and the user's profile folder (created on the
// first call of the process).
SettingsLocations CurrentSettingsLocations();
