// ChapterEdit: changes of a recording's chapter structure written into its
// description (info.xml) while the files of its work folder are kept in step: moving
// and deleting chapters, merging another recording's chapters, the scenes and chats of
// a trimmed chapter, and the list of published audio and video files.
//
// Every file the description names is found through ResolveInWorkDir; a name it
// refuses (absolute, climbing out, a link leading outside) counts as a missing file,
// so no edit deletes, copies or reads anything outside the work folder.
#pragma once

#include <wx/string.h>
#include <wx/xml/xml.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace player {

class PL7InfoProfile;

class ChapterEdit {
public:
    // Kept spans of a chapter's video in milliseconds, ascending and disjoint.
    using KeptRanges = std::vector<std::pair<double, double>>;
    // One published chapter: its MP3 text and its MP4 text.
    using PlaybackEntries = std::vector<std::pair<wxString, wxString>>;

    ChapterEdit() = default;
    virtual ~ChapterEdit() = default;
    ChapterEdit(const ChapterEdit&) = delete;
    ChapterEdit& operator=(const ChapterEdit&) = delete;

    // MoveChapterDown when down, else MoveChapterUp.
    bool MoveChapter(PL7InfoProfile* info, const wxString& id, bool down);
    // Swaps the chapter with the one before (after) it and saves; the first chapter up
    // or the last down is saved unchanged. False without a description, for an ID no
    // chapter has or when a walked element has no ID (nothing saved then).
    bool MoveChapterUp(PL7InfoProfile* info, const wxString& id);
    bool MoveChapterDown(PL7InfoProfile* info, const wxString& id);
    // Puts the Chapter elements into the order of ids (every chapter's ID text once) and
    // saves once. An order the description has already is not saved (changed false). A
    // list that is not exactly the chapters' IDs changes nothing and is false; so is a
    // failed save, after which the description in memory is put back in its old order,
    // as the file on disk still has it.
    bool ReorderChapters(PL7InfoProfile* info, const std::vector<wxString>& ids,
                         bool* changed = nullptr);
    // Takes the chapter out of the description (its totals subtracted) and saves; only
    // once the save succeeded are its media and scene files deleted, and a file that
    // will not go is logged. An unknown ID saves the description unchanged. The save's
    // result.
    bool DeleteChapter(PL7InfoProfile* info, const wxString& id);
    // Appends the other recording's chapters after the receiving one's last, with IDs
    // above its largest and their files copied under fresh names into its work folder;
    // adds the totals and saves. Every file is copied before the description changes:
    // when one copy fails, the files copied so far are removed, the description stays
    // as it was (nothing saved) and the result is false. The other recording's work
    // folder is removed in every case.
    bool Merge(PL7InfoProfile* receiving, PL7InfoProfile* other);
    // The scenes of a trimmed chapter on the kept time line; scenes cut away wholly are
    // removed with their pictures. Not saved.
    bool ApplyTrim(PL7InfoProfile* info, const KeptRanges& kept, const wxString& id);
    // Drops the chats whose time was cut away (a chat at a range's end stays). Not saved.
    bool RemoveCutChats(PL7InfoProfile* info, const KeptRanges& kept, const wxString& id);
    // Replaces Info/LocalPlayback with one Chapter per entry and saves; the save's result.
    bool WriteLocalPlayback(PL7InfoProfile* info, const PlaybackEntries& entries);

    // The element's value: a new text child when it has no children, else the first
    // text child gets it; an element whose children hold no text is left as it is.
    static void SetElementText(wxXmlNode* element, const wxString& text);
    // The first child element of that name, or null.
    static wxXmlNode* FindChild(wxXmlNode* parent, const wxString& name);
    // The length a scene [start, end] keeps of the ranges, truncated after each step.
    static std::int64_t KeptLength(double start, double end, const KeptRanges& kept);
    // False when the source is missing, else the copy's result (an existing target is
    // replaced).
    static bool CopyFileIfExists(const wxString& source, const wxString& target);
    // True when the file is missing, else whether it could be deleted.
    static bool RemoveFileIfExists(const wxString& path);

private:
    // The chapter whose ID text equals id, walking Info/Recording/Chapter and its
    // following sibling elements; missingId tells a walked element without ID.
    wxXmlNode* FindChapter(PL7InfoProfile* info, const wxString& id, bool* missingId = nullptr);
    bool SubtractChapterTotals(wxXmlNode* recording, wxXmlNode* chapter);
    void AddTotals(wxXmlNode* receiving, wxXmlNode* other);
    bool MergeChapters();
    // Rewrites a copy of one merged chapter: its new ID and every file copied under a
    // fresh name; the copies made are appended to copied. False at the first failed copy.
    bool CopyChapterFiles(wxXmlNode* chapter, long id, std::vector<wxString>& copied);
    // Copies the file the text names in the other work folder to a fresh name
    // folder + "/" + 15 random characters + extension in the receiving one; the new
    // relative name, or empty when the copy failed.
    wxString CopyUnderFreshName(const wxString& relative, const wxString& folder,
                                const wxString& extension, std::vector<wxString>& copied);

    PL7InfoProfile* m_pReceiving = nullptr;
    PL7InfoProfile* m_pOther = nullptr;
    PL7InfoProfile* m_pEdited = nullptr;
};

}  // namespace player
