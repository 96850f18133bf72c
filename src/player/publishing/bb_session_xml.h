// The session file a learning-management system hands the player ("-b" joined to its
// path): the course, the author, the course's folders and the management server to
// publish to, each the "value" attribute of an element under Morvanex/Zepryl. The LMS
// publication dialog and the automatic road take these values instead of asking.
#pragma once

#include <wx/string.h>
#include <wx/xml/xml.h>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace player {

class BBSessionXml {
public:
    // The largest session file read, and the most course areas kept.
    static constexpr size_t kMaxFileBytes = 1 << 20;
    static constexpr size_t kMaxAreas = 1000;

    // The presence flags, in the order of the texts.
    enum Flag : int {
        kCourseIdFlag = 0,
        kCourseNameFlag,
        kAuthorIdFlag,
        kAuthorNameFlag,
        kAuthorDisplayNameFlag,
        kDefaultAreaFlag,
        kCourseAreaFlag,
        kUserEmailFlag,
        kServerFlag,
        kLmsKindFlag,
        kFlagCount
    };

    BBSessionXml();
    virtual ~BBSessionXml();
    BBSessionXml(const BBSessionXml&) = delete;
    BBSessionXml& operator=(const BBSessionXml&) = delete;

    // Reads the file. A missing file is logged ("The file '%s' does not exist.") and
    // changes nothing; a file that does not parse (or is too large) gives false with the
    // earlier document gone. Missing elements are no error: their flags stay clear and
    // their texts keep what they held. A second load appends its areas.
    bool Load(const wxString& path);
    // The element at a slash path of the loaded document, or null.
    wxXmlNode* FindNode(const wxString& path) const;
    void Clear();
    void ClearFlags();
    bool IsLoaded() const { return loaded; }

    // The items of a course-area text: split at each "~~", each item cut at its first
    // "|" into key and label (an item without "|" is both). At most kMaxAreas items.
    static std::vector<std::pair<wxString, wxString>> SplitCourseAreas(const wxString& text);

    wxString courseId;
    wxString courseName;
    wxString authorId;
    wxString authorName;
    wxString authorDisplayName;
    wxString defaultArea;
    wxString courseArea;  // as read
    wxString userEmail;
    wxString server;
    wxString lmsKind;  // "Blackboard" after a load
    bool flags[kFlagCount] = {};
    std::vector<std::pair<wxString, wxString>> areas;  // (key, label)
    int defaultAreaIndex = 0;

private:
    // Copies the element's "value" into text and sets the flag, when the element exists.
    void Take(const wxString& path, wxString& text, Flag flag);

    std::unique_ptr<wxXmlDocument> m_document;
    bool loaded = false;
};

}  // namespace player
