#pragma once
// Installs the downloaded files of an update from the profile's patch folder
// over the installed ones. No installed file is ever lost: the checked source
// is first written whole beside the target and flushed, then the old file
// becomes the backup (target + "_"), the new one takes its place and the
// backup goes; any failure puts the old file back. A run that is killed
// leaves each target as the old file or the new one, in place or as its
// backup, and the next run restores a backup whose target is missing.

#include <functional>
#include <string>
#include <vector>

#include "patch_file.h"
#include "updater_thread.h"

// The numbers of the install thread's events besides a row.
inline constexpr int kUpdateEventRegister = -2;  // text: a component to register again
inline constexpr int kUpdateEventEnd = -1;       // every file has been handled

struct UpdateThreadSettings {
    std::string strProgramDir;
    std::string strPatchDir;
    // The updater's own executable, left for patchrunner: the one file of the
    // list whose target is this path (a file of the same name in another
    // folder is an ordinary file).
    std::string strOwnExecutable;
};

// One file: the checked source in `patchDir` replaces the target in
// `programDir`, with the manifest's times. False with the reason when the
// file could not be installed; the installed file is then as it was.
[[nodiscard]] bool InstallPatchFile(const std::string& programDir, const std::string& patchDir,
                                    const PatchFile& file, std::string& reason);

// Reads the downloaded file in `patchDir` and checks its size and digest
// against the manifest, as the installation does; false with the reason.
[[nodiscard]] bool CheckPatchSource(const std::string& patchDir, const PatchFile& file,
                                    std::string& reason);

// Whether `file` installed into `programDir` would replace `ownExecutable`
// (both as the file system names them, links in the folders resolved; the
// file name in any case, as the manifests name it).
[[nodiscard]] bool IsOwnExecutable(const std::string& programDir, const PatchFile& file,
                                   const std::string& ownExecutable);

// What an interrupted installation left behind, put right before the files
// are chosen: a backup whose target is missing becomes the target again, one
// beside an installed file goes, and so do the temporary copies.
void SettleInterruptedInstalls(const std::vector<PatchFile>& all, const std::string& programDir);
// Removes from `patchDir` the downloads of the files of `all` that `selected`
// does not name (they are up to date already), with the folders they leave empty.
void RemoveUnneededDownloads(const std::vector<PatchFile>& all,
                             const std::vector<PatchFile>& selected, const std::string& patchDir);

class CUpdateThread : public CUpdaterThread {
public:
    // (row, target, 1 or 0), (row of the own file, "", 1),
    // (kUpdateEventRegister, target, 0) and (kUpdateEventEnd, "", 0).
    using EventSink = std::function<void(int number, const std::string& text, int result)>;

    CUpdateThread(std::vector<PatchFile> files, UpdateThreadSettings settings, EventSink sink);
    ~CUpdateThread() override;

    // Set before the end event when the own file was among the files.
    bool HasOwnFile() const { return m_bOwnFile; }
    int GetOwnFileRow() const { return m_nOwnFileRow; }

protected:
    void Entry() override;

private:
    const std::vector<PatchFile> m_files;
    const UpdateThreadSettings m_settings;
    const EventSink m_fnSink;
    bool m_bOwnFile = false;
    int m_nOwnFileRow = -1;
};
