#pragma once
// Shared by the fuzz targets over the toolkit: a toolkit assertion fails the
// input loudly, and a folder of the process's own holds the files a target
// writes (removed at the end).

#include <unistd.h>
#include <wx/debug.h>
#include <wx/string.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"

namespace v7fuzz {

inline void AbortOnAssertion(const wxString& file, int line, const wxString&, const wxString& cond,
                             const wxString& msg) {
    std::fprintf(stderr, "toolkit assertion at %s:%d: %s %s\n", file.utf8_string().c_str(), line,
                 cond.utf8_string().c_str(), msg.utf8_string().c_str());
    std::abort();
}

// The process's own temporary folder, made on first use.
inline const std::string& TempFolder() {
    struct Folder {
        Folder() {
            char pattern[] = "/tmp/v7-fuzz-XXXXXX";
            if (::mkdtemp(pattern) == nullptr) Fail("no temporary folder");
            path = pattern;
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    static const Folder folder;
    return folder.path;
}

// Writes the input into `name` of the temporary folder and returns its path.
inline std::string WriteInputFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = TempFolder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) Fail("input file not written");
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}

}  // namespace v7fuzz
