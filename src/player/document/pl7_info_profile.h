// The open recording's description, info.xml, held in memory as an XML document,
// with the path of the .zyph file it belongs to and the work folder that file was
// unpacked into. The process-wide instance describes the open document; merges make
// private instances of their own.
#pragma once

#include <wx/string.h>
#include <wx/xml/xml.h>

#include <string>

namespace player {

class PL7InfoProfile {
public:
    // The process-wide instance, made on first use (from any thread); every other
    // operation belongs to the GUI thread.
    static PL7InfoProfile* GetInstance();

    PL7InfoProfile() = default;
    // Unloads; the work folder on disk is left as it is.
    ~PL7InfoProfile();
    PL7InfoProfile(const PL7InfoProfile&) = delete;
    PL7InfoProfile& operator=(const PL7InfoProfile&) = delete;

    // The most a description may hold, and how deep its elements may nest (a recording's
    // needs six levels).
    static constexpr size_t kMaxDescriptionBytes = 32 * 1024 * 1024;
    static constexpr int kMaxDescriptionDepth = 64;
    // The longest title, keywords or notes text of a scene, in characters. The recorder
    // writes a title of a few words and the user types keywords and a note of some
    // sentences into the editor's boxes: a page of notes is some 3,000 characters. The
    // notes and keywords pages and the editor lay out a text without blanks at a cost
    // that grows with the square of its length (in the sanitized build a single word
    // of 1 Ki characters opened the editor in 0.4 s, 4 Ki in 2.5 s, 8 Ki in 7.4 s;
    // 100 KiB kept it busy for a quarter of a minute in the users' build), so a longer
    // text is refused with the file rather than shown, or stored back, cut.
    static constexpr size_t kMaxSceneTextLength = 4096;
    // Whether the file is a description the player can take: there, not larger than the
    // limit, well-formed XML, nested no deeper than the limit and with no scene text
    // longer than its limit. False with the reason in `why`, in words for the user.
    static bool CheckDescription(const wxString& path, wxString* why);

    // Parses the file as the new document. A missing file is reported ("The file '%s'
    // does not exist.") and changes nothing; otherwise the old document is unloaded
    // first and the path becomes the one Save writes to, also when the file is refused
    // (CheckDescription, whose reason is reported) or the parse fails (the parser
    // reports why, and nothing is loaded).
    bool Load(const wxString& path);
    bool IsLoaded() const { return m_document.GetRoot() != nullptr; }
    // The element at a slash path (FindElementByPath), owned by the document; null when
    // nothing is loaded or nothing is found.
    wxXmlNode* FindNode(const wxString& path) const;
    // Writes the document back to the path it was loaded from, in the encoding of its
    // declaration (UTF-8 without one, and UTF-8 from then on when a text holds a
    // character that encoding cannot), indented by 2, replacing the file whole. False
    // when nothing is loaded, the file cannot be written or a scene text is longer
    // than kMaxSceneTextLength (reported, as Load would refuse the file); the old file
    // then stays.
    bool Save();
    // Saves when loaded; true without writing when not.
    bool SaveIfLoaded();
    // The document as text, and the document read back from such a text with its paths
    // kept: what an edit whose save failed goes back to, so that the document stays the
    // one on disk. Restore is false (and leaves the document as it is) for a text that
    // does not parse.
    std::string Snapshot() const;
    bool Restore(const std::string& text);
    // Detaches and deletes the root element when loaded.
    void Unload();

    // The work folder; the first call without one makes the name (<profile>/player/
    // and 15 random letters and digits), which later calls return. The folder itself
    // is not made here.
    wxString GetWorkDir();
    void SetWorkDir(const wxString& folder) { m_strWorkDir = folder; }
    // Deletes the work folder with everything in it, never following a link (a work
    // folder that is a link loses only the link), and only when it lies below
    // <profile>/player/. Nothing without a work folder; the text stays. An unpacking
    // into the folder is stopped and joined first.
    void RemoveWorkDir();
    // Stops and joins every unpacking still running (their folders go), removes the
    // work folder, then forgets it and the document path; the document stays loaded
    // until the next load.
    void Close();

    const wxString& GetFilePath() const { return m_strFilePath; }
    void SetFilePath(const wxString& path) { m_strFilePath = path; }

private:
    wxString m_strInfoPath;
    wxXmlDocument m_document;
    wxString m_strWorkDir;
    wxString m_strFilePath;
};

}  // namespace player
