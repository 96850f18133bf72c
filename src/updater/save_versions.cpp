#include "save_versions.h"

#include "updater_config.h"

std::vector<int> SaveVersions(const std::string& path, const ProductVersions& installed,
                              const ProductVersion& announced) {
    ProductVersions records = installed;
    std::vector<int> written;
    for (const int index : version_ini::kSaveOrder) {
        if (!installed[static_cast<size_t>(index)].IsInstalled()) continue;
        records[static_cast<size_t>(index)] = announced;
        if (UpdaterConfig::Instance().SaveProduct(path, records, index)) written.push_back(index);
    }
    return written;
}
