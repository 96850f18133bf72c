#pragma once
// Writing the levels of an update into version.ini.

#include <string>
#include <vector>

#include "product_version.h"

// Gives every product installed at start (`installed`, as loaded) the levels
// the update announced, product by product in the order 0, 2, 3, 4, 1.
// Returns the indexes whose group was written, in the order written; a
// product that was not installed is never touched.
std::vector<int> SaveVersions(const std::string& path, const ProductVersions& installed,
                              const ProductVersion& announced);
