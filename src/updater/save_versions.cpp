#include "save_versions.h"

#include "patch_selection.h"
#include "updater_config.h"

namespace {

// Only a level the product's files have been brought to is recorded: the
// same version, at the announced load and patch or above the installed ones.
// A manifest of another version installs nothing (IsUpToDate), so it must
// not be written either, or the next patch of the installed version would be
// laid over files it was not made for.
bool ReachesAnnounced(const ProductVersion& installed, const ProductVersion& announced) {
    if (CompareLevel(announced.strVersion, installed.strVersion) != 0) return false;
    const int load = CompareLevel(announced.strLoad, installed.strLoad);
    return load > 0 || (load == 0 && CompareLevel(announced.strPatch, installed.strPatch) >= 0);
}

}  // namespace

std::vector<int> SaveVersions(const std::string& path, const ProductVersions& installed,
                              const ProductVersion& announced) {
    ProductVersions records = installed;
    std::vector<int> written;
    for (const int index : version_ini::kSaveOrder) {
        const ProductVersion& have = installed[static_cast<size_t>(index)];
        if (!have.IsInstalled() || !ReachesAnnounced(have, announced)) continue;
        records[static_cast<size_t>(index)] = announced;
        if (UpdaterConfig::Instance().SaveProduct(path, records, index)) written.push_back(index);
    }
    return written;
}
