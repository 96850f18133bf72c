#pragma once
// The products of the suite as version.ini records them.

#include <array>
#include <string>

// Version, load and patch level of one product; empty texts when unknown.
struct ProductVersion {
    std::string strVersion;  // empty: the product is not installed
    std::string strLoad;
    std::string strPatch;

    bool IsInstalled() const { return !strVersion.empty(); }
    bool operator==(const ProductVersion& other) const {
        return strVersion == other.strVersion && strLoad == other.strLoad &&
               strPatch == other.strPatch;
    }
};

inline constexpr int kProductCount = 5;
using ProductVersions = std::array<ProductVersion, kProductCount>;

namespace version_ini {

inline constexpr char kFileName[] = "version.ini";
// The group of each product index: recording product, scheduled recording,
// conference client, live broadcasting, viewer.
inline constexpr const char* kProductGroups[kProductCount] = {"/lumora", "/scheduler",
                                                              "/conference", "/live", "/viewer"};
inline constexpr char kVersion[] = "Version";
inline constexpr char kLoad[] = "Load";
inline constexpr char kPatch[] = "Patch";
// The order in which SaveVersions writes the products.
inline constexpr int kSaveOrder[kProductCount] = {0, 2, 3, 4, 1};

}  // namespace version_ini
