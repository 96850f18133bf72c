#pragma once
// Shared by the fuzz targets over the toolkit: a toolkit assertion fails the
// input loudly.

#include <wx/debug.h>
#include <wx/string.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"

namespace v7fuzz {

inline void AbortOnAssertion(const wxString& file, int line, const wxString&, const wxString& cond,
                             const wxString& msg) {
    std::fprintf(stderr, "toolkit assertion at %s:%d: %s %s\n", file.utf8_string().c_str(), line,
                 cond.utf8_string().c_str(), msg.utf8_string().c_str());
    std::abort();
}

}  // namespace v7fuzz
