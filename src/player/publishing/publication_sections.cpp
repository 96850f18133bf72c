// The sections of info.xml that a publication writes and reads: author, LMS course,
// security, podcast and server setting, the chapters' audio sources, the notes held back
// for an upload without them, the record read back from a description, and whether the
// user changed the record.
#include <wx/intl.h>

#include <functional>
#include <vector>

#include "document/info_xml.h"
#include "document/pl7_info_profile.h"
#include "publishing/network_publishing.h"
#include "publishing/publish_text.h"
#include "util/player_helpers.h"

namespace player {

namespace {

// Returns the new element, or null when it could not be inserted, so the writers below can chain
// calls with && and stop at the first failure. What was inserted before the failure stays in the
// tree.
wxXmlNode* AddText(wxXmlNode* parent, const wxString& name, const wxString& text) {
    wxXmlNode* element = InsertFirstElement(parent, name);
    if (element) SetElementText(element, text);
    return element;
}

// A null parent gives null, so a lookup can start from an element that may itself be missing.
wxXmlNode* Child(wxXmlNode* parent, const wxString& name) {
    return parent ? FindSiblingElement(parent->GetChildren(), name) : nullptr;
}

// Unlinks and deletes the first child element of that name; true when there was none
// or it went.
bool RemoveChildElement(wxXmlNode* parent, const wxString& name) {
    // Only the first match goes. Absence counts as success because the callers want the element
    // gone, whether or not it was there.
    wxXmlNode* child = Child(parent, name);
    if (!child) return true;
    if (!parent->RemoveChild(child)) return false;
    // RemoveChild only unlinks the node from the tree; the memory belongs to the caller from then
    // on.
    delete child;
    return true;
}

// Replaces an existing section: false, writing nothing, when there is none.
template <typename Write>
bool ReplaceSection(wxXmlNode* parent, const wxString& name, Write write) {
    // The old section is unlinked and freed before write runs, so write must build the new one
    // from the record alone and must not use a pointer into the old one. The result is write's
    // own, and a failure there does not bring the old section back.
    wxXmlNode* old = Child(parent, name);
    if (!old || !parent->RemoveChild(old)) return false;
    delete old;
    return write();
}

wxString Number(long value) { return wxString::Format("%ld", value); }
wxString Small(int value) { return wxString::Format("%d", value); }

// Appends to entries without clearing them, so a caller that wants just the list from the file
// passes an empty vector. A null list adds nothing.
void ReadEntries(wxXmlNode* list, std::vector<GroupEntry>& entries) {
    if (!list) return;
    for (wxXmlNode* item = list->GetChildren(); item; item = item->GetNext()) {
        if (item->GetType() != wxXML_ELEMENT_NODE) continue;
        wxXmlNode* id = Child(item, "ID");
        wxXmlNode* name = Child(item, "Name");
        // An item needs at least one of the two elements. One with an ID but no Name is kept with
        // an empty name, and one with neither is skipped.
        if (!id && !name) continue;
        entries.push_back(
            {id ? GetElementText(id) : wxString(), name ? GetElementText(name) : wxString()});
    }
}

}  // namespace

bool NetworkPublishing::WriteAuthor(wxXmlNode* info) {
    wxXmlNode* author = InsertFirstElement(info, "Author");
    if (!author) return false;
    return AddText(author, "ID", m_publishInfo.authorId) &&
           AddText(author, "Name", m_publishInfo.authorName) &&
           AddText(author, "DisplayName", m_publishInfo.authorDisplayName) &&
           AddText(author, "Email", m_publishInfo.authorEmail);
}

// Replaces an Author section that is already there; without one it returns false and WriteAuthor
// has to be called instead.
bool NetworkPublishing::ReplaceAuthor(wxXmlNode* info) {
    return ReplaceSection(info, "Author", [&] { return WriteAuthor(info); });
}

// The kind is used as the element name itself. LoadPublishInfo looks for "Moodle" and "BB", and
// reads DefaultAvailable back from the section it finds.
bool NetworkPublishing::WriteLmsSection(wxXmlNode* info, const wxString& kind) {
    wxXmlNode* section = InsertFirstElement(info, kind);
    return section && AddText(section, "CourseID", m_publishInfo.lmsCourseId) &&
           AddText(section, "CourseName", m_publishInfo.lmsCourseName) &&
           AddText(section, "Folder", m_publishInfo.lmsFolderName) &&
           AddText(section, "DefaultAvailable", Small(m_publishInfo.lmsAvailable));
}

bool NetworkPublishing::ReplaceLmsSection(wxXmlNode* info, const wxString& kind) {
    return ReplaceSection(info, kind, [&] { return WriteLmsSection(info, kind); });
}

// Unlike RemoveChildElement, this reports a missing section as false, so the result tells whether
// a section was really taken out.
bool NetworkPublishing::RemoveBBSection(wxXmlNode* info) {
    wxXmlNode* bb = Child(info, "BB");
    if (!bb || !info->RemoveChild(bb)) return false;
    delete bb;
    return true;
}

// Accepts null, so callers can pass the result of InsertFirstElement straight in and have a failed
// insertion reported here. An empty list is a success and leaves the Groups element without
// children.
bool NetworkPublishing::WriteGroups(wxXmlNode* groups, const std::vector<GroupEntry>& entries) {
    if (!groups) return false;
    for (const GroupEntry& entry : entries) {
        wxXmlNode* group = InsertFirstElement(groups, "Group");
        if (!group || !AddText(group, "ID", entry.id) || !AddText(group, "Name", entry.name))
            return false;
    }
    return true;
}

// Each count is taken from the same vector as the list that goes with it, so the two agree. With
// two roles and no groups the section holds RoleCount "2", two Role elements, GroupCount "0" and
// an empty Groups. LoadPublishInfo reads the lists and does not use the counts.
bool NetworkPublishing::WriteRMSAuth(wxXmlNode* parent) {
    wxXmlNode* rms = InsertFirstElement(parent, "RMSAuth");
    if (!rms ||
        !AddText(rms, "RoleCount", Number(static_cast<long>(m_publishInfo.rmsRoles.size()))))
        return false;
    wxXmlNode* roles = InsertFirstElement(rms, "Roles");
    if (!roles) return false;
    for (const GroupEntry& entry : m_publishInfo.rmsRoles) {
        wxXmlNode* role = InsertFirstElement(roles, "Role");
        if (!role || !AddText(role, "ID", entry.id) || !AddText(role, "Name", entry.name))
            return false;
    }
    if (!AddText(rms, "GroupCount", Number(static_cast<long>(m_publishInfo.rmsGroups.size()))))
        return false;
    return WriteGroups(InsertFirstElement(rms, "Groups"), m_publishInfo.rmsGroups);
}

// Builds a new Security section with the type's name and just the details that type needs. Type 2
// with three groups gives Type "group", GroupCount "3" and a Groups element with three Group
// children. UpdateSecurity is the counterpart for a section that already exists.
bool NetworkPublishing::WriteSecurity(wxXmlNode* course) {
    wxXmlNode* security = InsertFirstElement(course, "Security");
    if (!security || !AddText(security, "Type", SecurityTypeName(m_publishInfo.securityType)))
        return false;
    switch (m_publishInfo.securityType) {
        case kSecurityAccessCode:
            // The record holds the code in clear, so it is enciphered on the way out;
            // LoadPublishInfo deciphers it on the way in.
            return AddText(security, "AccessCode", EncryptText(m_publishInfo.accessCode));
        case kSecurityGroups:
            if (!AddText(security, "GroupCount",
                         Number(static_cast<long>(m_publishInfo.securityGroups.size()))))
                return false;
            return WriteGroups(InsertFirstElement(security, "Groups"),
                               m_publishInfo.securityGroups);
        case kSecurityRmsAuth:
            return WriteRMSAuth(security);
        // The types without details, none and course users only, are complete with Type alone.
        default:
            return true;
    }
}

// Brings the count and the list in line with the record. An existing GroupCount is overwritten,
// even with "0"; a missing one is added when there are groups to count.
bool NetworkPublishing::UpdateSecurityGroups(wxXmlNode* security) {
    const wxString count = Number(static_cast<long>(m_publishInfo.securityGroups.size()));
    if (wxXmlNode* groupCount = Child(security, "GroupCount")) {
        SetElementText(groupCount, count);
    } else if (m_publishInfo.securityGroups.empty()) {
        // No count element and no groups to write: the function ends here, before Groups is
        // touched.
        return true;
    } else if (!AddText(security, "GroupCount", count)) {
        return false;
    }
    // The old list is dropped whole and written anew, so a group the user took out does not linger
    // and no second Groups element appears. A section that had no list yet passes this step too.
    if (!RemoveChildElement(security, "Groups")) return false;
    return WriteGroups(InsertFirstElement(security, "Groups"), m_publishInfo.securityGroups);
}

// Works whether or not RMSAuth exists yet, because removing a missing element succeeds.
// ReplaceSection would return false in that case, for example when the type has just been changed
// to this one.
bool NetworkPublishing::ReplaceRMSAuth(wxXmlNode* security) {
    if (!RemoveChildElement(security, "RMSAuth")) return false;
    return WriteRMSAuth(security);
}

// Edits an existing Security section in place: first the details of other types are removed, then
// Type is set, then the details of the present type are written. Going from type 1 to type 2
// removes AccessCode, changes Type to "group" and then writes GroupCount and Groups. Children with
// names not handled here stay untouched.
bool NetworkPublishing::UpdateSecurity(wxXmlNode* security) {
    if (!security) return false;
    // Each test skips the elements of the present type, since those are updated further down
    // instead of being removed. A new type with details of its own needs a test here as well as a
    // case in the switch below and in WriteSecurity.
    const int type = m_publishInfo.securityType;
    // What a former type left behind would keep granting (or asking for) access.
    if ((type != kSecurityAccessCode && !RemoveChildElement(security, "AccessCode")) ||
        (type != kSecurityGroups && (!RemoveChildElement(security, "Groups") ||
                                     !RemoveChildElement(security, "GroupCount"))) ||
        (type != kSecurityRmsAuth && !RemoveChildElement(security, "RMSAuth")))
        return false;
    if (wxXmlNode* typeNode = Child(security, "Type"))
        SetElementText(typeNode, SecurityTypeName(type));
    else if (!AddText(security, "Type", SecurityTypeName(type)))
        return false;
    switch (type) {
        case kSecurityAccessCode:
            if (wxXmlNode* code = Child(security, "AccessCode")) {
                SetElementText(code, EncryptText(m_publishInfo.accessCode));
                return true;
            }
            return AddText(security, "AccessCode", EncryptText(m_publishInfo.accessCode)) !=
                   nullptr;
        case kSecurityGroups:
            return UpdateSecurityGroups(security);
        case kSecurityRmsAuth:
            return ReplaceRMSAuth(security);
        default:
            return true;
    }
}

// MP3 and MP4 are written even when they are 0. With publishMp3 1, publishMp4 0 and category ID 0
// the section holds MP3 "1" and MP4 "0" and no Category.
bool NetworkPublishing::WritePodcast(wxXmlNode* course) {
    wxXmlNode* podcast = InsertFirstElement(course, "Podcast");
    if (!podcast || !AddText(podcast, "MP3", Small(m_publishInfo.publishMp3)) ||
        !AddText(podcast, "MP4", Small(m_publishInfo.publishMp4)))
        return false;
    // Category ID 0 means no category, which is also what LoadPublishInfo stores when the ID in
    // the file is missing or is no number.
    if (m_publishInfo.podcastCategoryId == 0) return true;
    wxXmlNode* category = InsertFirstElement(podcast, "Category");
    return category && AddText(category, "ID", Small(m_publishInfo.podcastCategoryId)) &&
           AddText(category, "Name", m_publishInfo.podcastCategory);
}

bool NetworkPublishing::ReplacePodcast(wxXmlNode* course) {
    return ReplaceSection(course, "Podcast", [&] { return WritePodcast(course); });
}

// Writes either the LMS connection or the ordinary one. The LMS values need both the flag and a
// non-empty lmsServer; otherwise all three elements take the ordinary values.
bool NetworkPublishing::WriteServerSetting(wxXmlNode* info, bool useLms) {
    // One decision covers server, company and room, so an address from one connection is not
    // paired with the company or room of the other.
    const bool lms = useLms && !m_publishInfo.lmsServer.empty();
    wxXmlNode* setting = InsertFirstElement(info, "ServerSetting");
    return setting &&
           AddText(setting, "QMS", lms ? m_publishInfo.lmsServer : m_publishInfo.serverAddress) &&
           AddText(setting, "Company", lms ? m_publishInfo.lmsCompany : m_publishInfo.company) &&
           AddText(setting, "Room", lms ? m_publishInfo.lmsRoom : m_publishInfo.room);
}

bool NetworkPublishing::ReplaceServerSetting(wxXmlNode* info, bool useLms) {
    return ReplaceSection(info, "ServerSetting", [&] { return WriteServerSetting(info, useLms); });
}

// Gives chapters without an MP3Source one worked out from their media files. A chapter whose files
// have HasAudio 1, 0 and 1 gets MP3Source "2" and PlaybackSource "1". Returns false when
// TotalChapter is missing or empty or when a write fails; chapters handled before that keep their
// new values.
bool NetworkPublishing::FixAudioSources() {
    wxXmlNode* total = Find("Info/Recording/TotalChapter");
    if (!total || GetElementText(total).empty()) {
        ShowMessage(kPlayerError,
                    _("XML Parsing Error: Node 'TotalChapter' was not found in info.xml file"));
        return false;
    }
    // The loop uses this pointer unchecked, relying on TotalChapter having just been found below
    // the same path.
    wxXmlNode* recording = Find("Info/Recording");
    for (wxXmlNode* chapter = recording->GetChildren(); chapter; chapter = chapter->GetNext()) {
        if (chapter->GetType() != wxXML_ELEMENT_NODE || chapter->GetName() != "Chapter") continue;
        wxXmlNode* source = Child(chapter, "MP3Source");
        // A source that already has text is kept, so running this again does not change a chapter
        // that was filled in before.
        if (source && !GetElementText(source).empty()) continue;
        long sum = 0;
        if (wxXmlNode* media = Child(chapter, "Media")) {
            for (wxXmlNode* file = media->GetChildren(); file; file = file->GetNext()) {
                // Set to 0 for each file, so a value from the previous file is not carried over. A
                // file whose HasAudio is missing or no number adds nothing.
                long value = 0;
                if (wxXmlNode* audio = Child(file, "HasAudio");
                    audio && GetElementText(audio).ToLong(&value))
                    sum += value;
            }
        }
        // Without any audio the chapter gets neither element.
        if (sum <= 0) continue;
        if (!WriteChildElement(chapter, "MP3Source", Number(sum)) ||
            !WriteChildElement(chapter, "PlaybackSource", "1"))
            return false;
    }
    return true;
}

// Collects the Notes elements in document order, following Chapter, Scenes, Scene, Notes level by
// level, so a Notes element elsewhere in the tree is not counted. The position in the result is
// what RestoreSceneNotes pairs with the held-back texts. The pointers belong to the tree and last
// only as long as those nodes do.
std::vector<wxXmlNode*> NetworkPublishing::SceneNotesInOrder(wxXmlNode* recording) {
    // Calls the function for each direct child element of that name. It dereferences the parent at
    // once, which is why a null recording is turned away before the first call.
    const auto elements = [](wxXmlNode* parent, const char* name,
                             const std::function<void(wxXmlNode*)>& each) {
        for (wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext())
            if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) each(child);
    };
    std::vector<wxXmlNode*> found;
    if (!recording) return found;
    elements(recording, "Chapter", [&](wxXmlNode* chapter) {
        elements(chapter, "Scenes", [&](wxXmlNode* scenes) {
            elements(scenes, "Scene", [&](wxXmlNode* scene) {
                elements(scene, "Notes", [&](wxXmlNode* notes) { found.push_back(notes); });
            });
        });
    });
    return found;
}

// Puts the held-back notes back by position when the number of Notes elements still matches, and
// by chapter and scene ID when it does not. With three texts held back and three elements found,
// text 0 goes to element 0 and so on; with only two found, the IDs decide. Having nothing held
// back is a success, even without a recording.
bool NetworkPublishing::RestoreSceneNotes(wxXmlNode* recording) {
    if (m_strippedNotes.empty() && m_strippedNotesInOrder.empty()) return true;
    if (!recording) return false;
    // The scenes as they were stripped: each gets its own notes back, also where two
    // scenes share an ID or a scene or chapter has none (the store by ID would give
    // the second scene the first one's notes, or lose them).
    const std::vector<wxXmlNode*> inOrder = SceneNotesInOrder(recording);
    // Equal counts are the sign that the positions still correspond. If either side has gained or
    // lost an element, an index could put notes on the wrong scene.
    if (!m_strippedNotesInOrder.empty() && inOrder.size() == m_strippedNotesInOrder.size()) {
        for (size_t i = 0; i < inOrder.size(); ++i) {
            wxXmlNode* text = inOrder[i]->GetChildren();
            // An existing text or CDATA node is refilled instead of replaced, so it keeps its node
            // type.
            if (text &&
                (text->GetType() == wxXML_TEXT_NODE || text->GetType() == wxXML_CDATA_SECTION_NODE))
                text->SetContent(m_strippedNotesInOrder[i]);
            else if (!m_strippedNotesInOrder[i].empty())
                SetElementText(inOrder[i], m_strippedNotesInOrder[i]);
        }
        return true;
    }
    // Every chapter and scene that has held-back notes gets them, whatever the others
    // hold, so one chapter without scenes costs no other chapter its notes.
    bool whole = true;
    for (wxXmlNode* chapter = recording->GetChildren(); chapter; chapter = chapter->GetNext()) {
        if (chapter->GetType() != wxXML_ELEMENT_NODE || chapter->GetName() != "Chapter") continue;
        wxXmlNode* id = Child(chapter, "ID");
        // The store is keyed by chapter ID and then by scene ID. A chapter without an ID element
        // is treated as one that is not in the store.
        const auto held = id ? m_strippedNotes.find(GetElementText(id)) : m_strippedNotes.end();
        if (held == m_strippedNotes.end() || held->second.empty()) {
            // Only marks the result; the loop goes on with the remaining chapters. The caller gets
            // false when any chapter or scene had no entry, although the others were filled.
            whole = false;
            continue;
        }
        wxXmlNode* scenes = Child(chapter, "Scenes");
        for (wxXmlNode* scene = scenes ? scenes->GetChildren() : nullptr; scene;
             scene = scene->GetNext()) {
            if (scene->GetType() != wxXML_ELEMENT_NODE || scene->GetName() != "Scene") continue;
            wxXmlNode* sceneId = Child(scene, "ID");
            const auto notes =
                sceneId ? held->second.find(GetElementText(sceneId)) : held->second.end();
            if (notes == held->second.end()) {
                whole = false;
                continue;
            }
            for (wxXmlNode* child = scene->GetChildren(); child; child = child->GetNext()) {
                if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "Notes") continue;
                wxXmlNode* text = child->GetChildren();
                if (text && (text->GetType() == wxXML_TEXT_NODE ||
                             text->GetType() == wxXML_CDATA_SECTION_NODE))
                    text->SetContent(notes->second);
            }
        }
    }
    return whole;
}

// Lays what the description holds over the given record. A field whose element is missing keeps
// the value the caller put there, so a fresh record ends up with its defaults in those places.
void NetworkPublishing::LoadPublishInfo(PublishInfo& info) {
    const auto take = [this](const char* path, wxString& field) {
        // An element that exists but is empty does overwrite the field, with an empty string.
        if (wxXmlNode* element = Find(path)) field = GetElementText(element);
    };
    take("Info/Course/Title", info.courseTitle);
    take("Info/Author/Name", info.authorName);
    take("Info/Author/DisplayName", info.authorDisplayName);
    take("Info/Author/Email", info.authorEmail);
    take("Info/Author/ID", info.authorId);
    take("Info/Course/Date/CreateDate", info.createDate);
    take("Info/Course/Date/ExpireDate", info.expireDate);
    take("Info/Course/Description", info.description);
    if (wxXmlNode* type = Find("Info/Course/Security/Type")) {
        // The words are those SecurityTypeName writes, compared in exact case. An unknown word
        // leaves securityType as the caller set it.
        const wxString name = GetElementText(type);
        if (name == "accesscode") {
            info.securityType = kSecurityAccessCode;
            wxXmlNode* code = Find("Info/Course/Security/AccessCode");
            // Without a code in the file the accessCode already in the record stays.
            if (code && !GetElementText(code).empty())
                info.accessCode = DecryptText(GetElementText(code));
        } else if (name == "group") {
            info.securityType = kSecurityGroups;
            ReadEntries(Find("Info/Course/Security/Groups"), info.securityGroups);
        } else if (name == "none") {
            info.securityType = kSecurityNone;
        } else if (name == "courseuseronly") {
            info.securityType = kSecurityCourseUsersOnly;
        } else if (name == "rmsauth") {
            info.securityType = kSecurityRmsAuth;
            ReadEntries(Find("Info/Course/Security/RMSAuth/Roles"), info.rmsRoles);
            ReadEntries(Find("Info/Course/Security/RMSAuth/Groups"), info.rmsGroups);
        }
    }
    // Shared by the conversions below; each one uses it only after its own ToLong has succeeded,
    // so a failed conversion does not pass on the previous number.
    long number = 0;
    if (wxXmlNode* mp3 = Find("Info/Course/Podcast/MP3");
        mp3 && GetElementText(mp3).ToLong(&number))
        info.publishMp3 = static_cast<int>(number);
    if (wxXmlNode* mp4 = Find("Info/Course/Podcast/MP4");
        mp4 && GetElementText(mp4).ToLong(&number))
        info.publishMp4 = static_cast<int>(number);
    // A category is read only when one of the two formats is set to be published; otherwise the
    // category fields keep what they had.
    if ((info.publishMp3 == 1 || info.publishMp4 == 1) && Find("Info/Course/Podcast/Category")) {
        wxXmlNode* id = Find("Info/Course/Podcast/Category/ID");
        info.podcastCategoryId =
            id && GetElementText(id).ToLong(&number) ? static_cast<int>(number) : 0;
        wxXmlNode* name = Find("Info/Course/Podcast/Category/Name");
        info.podcastCategory = name ? GetElementText(name) : wxString();
    }
    wxString kind;
    // BB is tested second and so wins when both sections exist. The name found is used as part of
    // the path for DefaultAvailable, the one LMS value this method reads.
    if (Find("Info/Moodle")) kind = "Moodle";
    if (Find("Info/BB")) kind = "BB";
    if (!kind.empty()) {
        wxXmlNode* available = Find("Info/" + kind + "/DefaultAvailable");
        if (available && GetElementText(available).ToLong(&number))
            info.lmsAvailable = static_cast<int>(number);
    }
    take("Info/ServerSetting/QMS", info.serverAddress);
    take("Info/ServerSetting/Company", info.company);
    take("Info/ServerSetting/Room", info.room);
    // Only the presence of the element counts; its text is not looked at.
    info.hasScheduleId = Find("Info/Course/ScheduleID") ? 1 : 0;
}

// Compares the working record with the snapshot taken before the user could edit it. Only the
// fields named here count, so a field added to PublishInfo goes unnoticed until it gets a
// comparison of its own.
bool NetworkPublishing::IsPublishInfoChanged() const {
    const PublishInfo& a = m_publishInfo;
    const PublishInfo& b = m_snapshotInfo;
    // An LMS section that was not in the description before is a change in itself, whatever the
    // fields say.
    if (m_lmsInfoAdded) return true;
    if (a.lmsAuthorDisplayName != b.lmsAuthorDisplayName || a.lmsAuthorId != b.lmsAuthorId ||
        a.lmsAuthorName != b.lmsAuthorName || a.lmsCompany != b.lmsCompany ||
        a.lmsCourseId != b.lmsCourseId || a.lmsFolderName != b.lmsFolderName ||
        a.lmsCourseName != b.lmsCourseName || a.lmsEmail != b.lmsEmail || a.lmsRoom != b.lmsRoom ||
        a.lmsTitle != b.lmsTitle)
        return true;
    // The vectors are compared element by element, so the same groups in another order count as a
    // change.
    if (a.securityGroups != b.securityGroups) return true;
    if (a.podcastCategoryId != b.podcastCategoryId || a.publishMp3 != b.publishMp3 ||
        a.publishMp4 != b.publishMp4 || a.securityType != b.securityType ||
        a.accessCode != b.accessCode || a.podcastCategory != b.podcastCategory)
        return true;
    // The ordinary author, room and title matter only without an LMS course. When lmsCourseId is
    // set, a difference in them is ignored here.
    if (a.lmsCourseId.empty() &&
        (a.authorId != b.authorId || a.authorName != b.authorName ||
         a.authorDisplayName != b.authorDisplayName || a.authorEmail != b.authorEmail ||
         a.room != b.room || a.courseTitle != b.courseTitle))
        return true;
    if (a.description != b.description || a.expireDate != b.expireDate || a.courseId != b.courseId)
        return true;
    // The first ten characters are the "%Y-%m-%d" part, so two times on the same day count as
    // equal.
    return a.createDate.Left(10) != b.createDate.Left(10);
}

}  // namespace player
