#pragma once
// The start of the settings program between reading its command line and
// showing its dialog: the mode, the profile, the settings files, and the
// headless run that player uses to make the settings of a new profile.

#include "settings_locations.h"
#include "settings_mode.h"

class CSettingsDialog;

// Sets the process's mode from the command line, prepares the profile and
// opens the settings files. The headless run then builds the dialog hidden,
// loads and saves it once. False when the program is to end without a dialog:
// after the headless run, or when a settings file could not be opened or read
// (the user has been told).
bool InitSettings(const SettingsCommandLine& commandLine, const SettingsLocations& where);

// The dialog as the program shows it: no parent, titled "Settings".
CSettingsDialog* CreateSettingsDialog();

// Fills the default banner and folders that are empty in the settings and
// exist on the disk, and saves the file that got any.
void FillDefaultPaths(CSettingsDialog& dialog);

// Drops the general, scheduler and server configuration objects unsaved.
void ReleaseSettingsConfigs();
