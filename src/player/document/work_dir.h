// The work folders that .zyph containers are unpacked into: <profile>/player/ and a
// name of 15 random letters and digits, private to the user (0700), and the one way a
// file named by the description is found in its work folder.
#pragma once

#include <wx/string.h>

#include <optional>

namespace player {

// The random part of a work folder's name, and of the file a save writes beside its target.
inline constexpr size_t kRandomNameLength = 15;
// How often such a name is drawn again when a file or folder of that name exists; with
// 62^15 names a second draw is all but certain to do.
inline constexpr int kFreshNameAttempts = 8;

// <profile>/player, the folder of every work folder (nothing is made here).
wxString GetPlayerFolder();

// <profile>/player/<15 random letters and digits>; nothing is made here.
wxString MakeWorkDirName();

// Makes folder and its missing parents, each new one 0700; true when it is a folder
// afterwards.
bool MakePrivateFolder(const wxString& folder);

// Makes a new work folder (0700, and <profile>/player when missing) under a name
// nothing had: a name that exists already is replaced by another. True with its path.
// The process holds an advisory lock on the folder from then on (flock on the folder
// itself, nothing inside it), which marks it as in use until the process ends.
bool CreateNewWorkDir(wxString& folder);

// Removes the work folders that no running player holds: those of a player that was
// killed or crashed. Only folders of <profile>/player named as work folders are looked
// at (15 letters and digits, a real folder, not a link); a folder another player holds
// stays. The number removed.
int RemoveStaleWorkDirs();

// The work folder as a path that lies below <profile>/player/ once its parent folders
// are resolved (the folder itself is left as it is, so a link stays a link); nothing
// for any other folder, a relative path or a ".." segment.
std::optional<wxString> WorkDirToRemove(const wxString& folder);

// The full path of a file that the description names relative to the work folder
// ("\" read as "/"); nothing for an absolute path, a drive letter, a ".." segment, or
// a path that leads outside the work folder once links are resolved. Callers treat
// nothing as a missing file.
std::optional<wxString> ResolveInWorkDir(const wxString& workDir, const wxString& relative);

}  // namespace player
