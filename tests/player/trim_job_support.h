#pragma once
// What the trim job's tests share: the sample script's recording with two chapters of
// 60 s (chapter 1 two media, the first with a 440 Hz tone; chapter 2 one medium with an
// 880 Hz tone) extracted into a work folder of the test's own and loaded as the open
// document with a chapter current; a fingerprint of everything in that folder; and a
// shell for ffmpeg and ffprobe.

#include <wx/string.h>

#include <map>
#include <string>
#include <vector>

namespace player_trim_test {

class TrimRecording {
public:
    // Extracts the recording, loads its info.xml and makes chapter `chapterIndex` current.
    explicit TrimRecording(int chapterIndex);
    ~TrimRecording();
    TrimRecording(const TrimRecording&) = delete;
    TrimRecording& operator=(const TrimRecording&) = delete;

    bool Ok() const { return m_bOk; }
    const std::string& Dir() const { return m_dir; }
    // The current chapter's media, full paths in the order of its MediaFile entries.
    const std::vector<wxString>& Media() const { return m_media; }
    std::string InfoPath() const { return m_dir + "/info.xml"; }

    // Every file of the folder by relative name with its md5 (a folder as "<folder>").
    std::map<std::string, std::string> Fingerprint() const;
    // The text of an element of info.xml as the file on disk has it ("" when missing):
    // a slash path from the root, the chapter's steps given as "Chapter[ID]".
    std::string DiskValue(const std::string& path) const;

private:
    bool m_bOk = false;
    std::string m_dir;
    std::vector<wxString> m_media;
};

// The md5 of a file's bytes, "" when it cannot be read.
std::string Md5(const std::string& path);
// A shell command's standard output and error together; its exit status in `status`.
std::string Shell(const std::string& command, int* status = nullptr);
// A quoted word for the shell.
std::string Quoted(const std::string& text);

}  // namespace player_trim_test
