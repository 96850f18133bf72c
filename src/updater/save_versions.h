#pragma once
// Writing the levels of an update into version.ini.

#include <string>
#include <vector>

#include "product_version.h"

// Gives every product installed at start (`installed`, as loaded) the levels
// the update announced, product by product in the order 0, 2, 3, 4, 1, when
// the announced level is of the installed version and not below it (an
// update of that version brought its files there). Returns the indexes whose
// group was written, in the order written; a product that was not installed,
// or is of another version, is never touched.
std::vector<int> SaveVersions(const std::string& path, const ProductVersions& installed,
                              const ProductVersion& announced);
