// Random names of letters and digits for the player: work folders, the file a save
// writes beside its target, the names of files merged into a recording.
#pragma once

#include <wx/string.h>

#include <cstddef>

namespace player {

class CRandomStringHelper {
public:
    // The one instance of the process, made on first use (from any thread).
    static CRandomStringHelper* GetInstance();

    virtual ~CRandomStringHelper() = default;
    CRandomStringHelper(const CRandomStringHelper&) = delete;
    CRandomStringHelper& operator=(const CRandomStringHelper&) = delete;

    // n characters of a-z, A-Z and 0-9 from the kernel's random source, so that names
    // made in the same second differ; empty for more than the alphabet's 62.
    wxString GetRandomString(std::size_t n) const;

private:
    CRandomStringHelper() = default;
};

}  // namespace player
