#pragma once
// The loads of the conference client's start-up and its crash archive, apart
// from the application object so that they run without an event loop. Every
// message goes through the message-box presenter (config/message_box.h) with
// the caption "Dravenholtium 7".

#include <wx/string.h>

#include <ctime>
#include <string>
#include <vector>

namespace meetingdesk_startup {

constexpr char kCaption[] = "Dravenholtium 7";
// The wizard's exit codes.
constexpr int kWizardEnterRoom = 5100;
constexpr int kWizardLeave = 5101;
// Older crash archives kept beside a new one.
constexpr size_t kKeptArchives = 15;
// How long a crash may take to write its archive before the process ends without it.
constexpr unsigned kCrashArchiveSeconds = 20;

// The conference parameters: `path`, or the default one when empty. The file
// is deleted as soon as it is open.
bool LoadSessionCfg(const wxString& path);
// general.ini, then the setup wizard "devprobe" of `programFolder` when
// ShowAVWizard asks for it.
bool LoadGeneralCfg(const wxString& path, const std::string& programFolder);
bool LoadVersionCfg(const wxString& path);
// conf_record.ini of the profile, copied from the program folder's template
// when missing.
bool LoadRecordCfg(const wxString& path);

// The display name cut to 100 bytes (on a character boundary), then "[address]".
std::string MakeLogUserText(const wxString& displayName, const std::string& address);

// "%4d-%02d-%02d-%02d-%2d" of the local time.
std::string CrashArchiveBaseName(const std::tm& now);
// The profile's Dump folder, made for the user only; empty when it cannot be made.
std::string PrepareDumpFolder(const std::string& folder);
// Deletes all but the `keep` newest "*.zip" of the folder and its subfolders
// (the names are time stamps).
void TrimArchives(const std::string& folder, size_t keep);
// `base`, or `base`-2, -3, ... when an archive of that name exists already.
std::string FreeArchiveBaseName(const std::string& folder, const std::string& base);
// Ends the process `seconds` from now, as a crash ends it, whatever it is doing
// then. A crash handler arms it first: the crash may have come while its own
// thread held a lock that writing the archive takes again (the allocator's, the
// time zone's), and a crashed program must never hang.
void ArmCrashDeadline(unsigned seconds);
// Writes the toolkit's compressed debug report for the current crash into the
// folder; the archive's path, empty when none was written.
std::string WriteCrashArchive(const std::string& folder, const std::tm& now);

}  // namespace meetingdesk_startup
