#pragma once
// Preparing the profile before anything reads a setting: the folders of the
// profile and of the scheduler are made where missing, the installation's
// templates are copied where a settings file is missing (never over one), and
// the settings files are opened and read through the configuration objects.

#include "settings_locations.h"
#include "settings_mode.h"

// Makes the folders (0755) and copies the missing files. Returns whether
// general.ini was copied from its template just now (freshGeneral). In the
// headless run a missing conf_record.ini template switches C off in `mode`.
// Failures to make a folder or copy a file are not reported here: the opening
// that follows reports the file that is still missing.
bool ProvisionProfile(SettingsMode& mode, bool headless, const SettingsLocations& where);

// Opens and reads the files of the mode in their order. The first failure
// shows "Can't open the configuration file <path>" or "Can't read the
// configuration file <path>" (caption "Message") and returns false; files
// opened before it stay open.
bool OpenSettingsFiles(const SettingsMode& mode, const SettingsLocations& where);

// Copies `from` to `to` unless `to` exists: the bytes go into a temporary file
// beside `to` that is then linked into place, so a copy cut short never leaves
// a partial settings file and an existing file is never replaced. False when
// nothing was copied (no source, `to` exists, or a write failed).
bool CopyFileIfMissing(const std::string& from, const std::string& to, unsigned mode);
