#pragma once
// Small helpers shared by the poll file tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <wx/string.h>
#include "test_paths.h"

// Readable texts in the failure messages.
inline void PrintTo(const wxString& text, std::ostream* out) {
    *out << '"' << text.utf8_str().data() << '"';
}

namespace quizcraft_test {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::filesystem::path DataFile(const char* name) {
    return std::filesystem::path(v7test::TestDataDir()) / name;
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quizcraft-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const char* name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// True when xmllint accepts the file as well-formed XML.
inline bool XmllintAccepts(const std::filesystem::path& path) {
    const std::string command = "xmllint --noout '" + path.string() + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace quizcraft_test
