#pragma once
// The PTZ camera settings of every video capture device, kept in the
// profile's "config/ptz.ini": one group per device whose name is the device
// identifier exactly as the media interface gives it (a V4L2 path such as
// "/dev/video0" included), with the six integer keys "Type", "Port",
// "SerialNumber", "Priority", "Speed" and "Postion".
//
// The file is read whole and written whole. Reading follows the usual ini
// rules as crudini applies them: sections written twice are one, the last of
// a repeated key wins, keys match without regard to case, ";" and "#" start
// comment lines and " ;" an end-of-line comment, indented lines continue a
// value, and keys before the first group or in the group "DEFAULT" stand in
// for the keys a group lacks; a line that none of these rules reads is
// skipped and logged. Values
// that are not whole 32-bit numbers read as the key's default. Writing
// replaces the file in one step (see platform/atomic_file.h), 0600 in a 0700
// folder, so a crash leaves the old file or the new one.
//
// A device whose identifier cannot be a group name (empty, "DEFAULT", or
// holding "]" or a line break) keeps its record in memory only. GUI thread only.

#include <wx/string.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logic/ptz/ptz_camera_settings.h"

class PtzConfigStore {
public:
    // The process-wide store over the profile's file; the first call loads it.
    static PtzConfigStore* Instance();
    // Saves and ends the process-wide store; the next Instance loads afresh.
    static void ReleaseInstance();

    // A store over another file (tests); nothing is read until Load.
    explicit PtzConfigStore(std::string path);
    // Saves.
    ~PtzConfigStore();
    PtzConfigStore(const PtzConfigStore&) = delete;
    PtzConfigStore& operator=(const PtzConfigStore&) = delete;

    // Reads every group of the file into the map (a record per group, the
    // store dirty). A missing, oversized or undecodable file reads nothing.
    void Load();
    bool Find(const wxString& device, PtzCameraSettings* out) const;
    // Inserts or replaces; marks the store dirty.
    void Set(const wxString& device, const PtzCameraSettings& settings);
    // Nothing unless dirty; otherwise writes every record and clears the
    // dirty flag. False, the old file untouched and the store still dirty,
    // when the file cannot be written.
    bool Save();

    bool IsDirty() const { return m_bDirty; }
    const std::string& GetPath() const { return m_strPath; }
    // The records in the map's order (by identifier).
    std::vector<std::pair<wxString, PtzCameraSettings>> Records() const;

    // The groups of a file's bytes, in the order they first appear (a group
    // written twice once); `skipped` gets the numbers of the lines skipped.
    static std::vector<std::pair<std::string, PtzCameraSettings>> Parse(
        std::string_view bytes, std::vector<int>* skipped = nullptr);
    // The file's bytes for the records; records whose identifier cannot be a
    // group name are left out.
    static std::string Format(
        const std::vector<std::pair<std::string, PtzCameraSettings>>& records);
    static bool IsWritableGroupName(std::string_view name);

private:
    std::string m_strPath;
    std::map<std::string, PtzCameraSettings> m_records;  // by UTF-8 identifier
    bool m_bDirty = false;
};
