#pragma once
// Where a test makes its folders and files: below the run's temporary folder, TMPDIR, which
// scripts/test gives each run and removes with it however the run ends; else /tmp.

#include <cstdlib>
#include <string>

namespace v7test {

// "<temporary folder>/<leaf>", for mkdtemp and mkstemp patterns ("v7-name-XXXXXX").
inline std::string RunTempPath(const std::string& leaf) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + leaf;
}

}  // namespace v7test
