#pragma once
// Values that the installation records for the whole machine (the installation
// folder, for one), kept in ini files: each folder of $XDG_CONFIG_DIRS (by
// default /etc/xdg) may hold "morvanex/registry.ini", and the program folder's
// "config/registry.ini" comes last. A group names a key path as the installer
// writes it ("[SOFTWARE\morv@nex\7.0]"), a line "name=value" one value of it.
//
// Key paths and value names match without regard to letter case. A value is
// taken from the first file that holds it, so a machine-wide file overrides
// the one beside the programs.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace v7::platform {

class IMachineValues {
public:
    virtual ~IMachineValues() = default;
    // True when some file has the key's group, even an empty one.
    virtual bool HasKey(std::string_view keyPath) const = 0;
    // The whole value; std::nullopt when the key or the value is missing.
    virtual std::optional<std::string> ReadText(std::string_view keyPath,
                                                std::string_view valueName) const = 0;
};

// A file larger than this is not read: no installer writes one, and it is
// read whole into memory.
constexpr std::size_t kMachineValuesFileLimit = 4 * 1024 * 1024;

// The keys of one ini text. Lines are "[key path]", "name=value" (blanks
// around name and value dropped), or comments starting with ';' or '#'.
// A value before the first group and a line of any other form are skipped;
// a later line for the same value overrides an earlier one.
class CMachineValuesFile {
public:
    static CMachineValuesFile Parse(std::string_view text);
    bool HasKey(std::string_view keyPath) const;
    std::optional<std::string> ReadText(std::string_view keyPath, std::string_view valueName) const;

private:
    // Lower-cased key path -> lower-cased value name -> value.
    std::map<std::string, std::map<std::string, std::string>> m_mapKeys;
};

// Files read in the order given; a file that is missing, unreadable or too
// large is left out.
class CMachineValues : public IMachineValues {
public:
    explicit CMachineValues(const std::vector<std::string>& paths);
    // Also the fake for tests: the texts of files already read.
    static CMachineValues FromTexts(const std::vector<std::string>& texts);

    bool HasKey(std::string_view keyPath) const override;
    std::optional<std::string> ReadText(std::string_view keyPath,
                                        std::string_view valueName) const override;

private:
    CMachineValues() = default;
    std::vector<CMachineValuesFile> m_vecFiles;
};

// The files of the machine in the order they are asked: one per folder of
// xdgConfigDirs (":"-separated, only absolute folders; "/etc/xdg" when the
// text is empty), then programDir + "/config/registry.ini".
std::vector<std::string> MachineValuesFiles(std::string_view xdgConfigDirs,
                                            const std::string& programDir);

// The store of this machine, from $XDG_CONFIG_DIRS and the program folder.
CMachineValues OpenMachineValues(const std::string& programDir);

}  // namespace v7::platform
