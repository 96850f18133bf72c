#pragma once
// Which products are behind the announced level, and which files of the
// manifest must be fetched and installed for the installed products.

#include <functional>
#include <string>
#include <vector>

#include "patch_file.h"
#include "product_version.h"

// Compares two levels (Version, Load or Patch): as numbers when both are
// decimal integers, else as texts by character code. <0, 0 or >0.
[[nodiscard]] int CompareLevel(const std::string& left, const std::string& right);

// True when no installed product has the announced version with a higher Load,
// or the same Load and a higher Patch.
[[nodiscard]] bool IsUpToDate(const ProductVersions& installed, const ProductVersions& announced);

// Whether a manifest time is later than the file's time on disk by more than
// this: copies made by the installer may be a little off.
inline constexpr int64_t kSelectSlackMillis = 60000;

struct PatchSelection {
    std::vector<PatchFile> files;        // to fetch and install, in manifest order
    std::vector<PatchFile> executables;  // the accepted ones among them named "*.exe"
};

// Goes through `all` in order; before each file `stop` is asked and true ends
// the choosing. A file of an installed product is taken when its target in
// `programDir` is missing (except "zel.exe"), differs in size, or is older
// than the manifest by more than kSelectSlackMillis. A refused entry of an
// installed product is taken too, so that it is listed and fails; it is never
// looked up on disk. Returns the number of files looked at.
size_t SelectFiles(const std::vector<PatchFile>& all, const ProductVersions& installed,
                   const std::string& programDir, const std::function<bool()>& stop,
                   PatchSelection& selection);
